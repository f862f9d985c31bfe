// window.bandsweep: the page for scripts, through the same roads as its own controls.
//
// play({ pic1, pic2, width, speed }) starts the program on the page's screen, as Play again does.
//   pic1, pic2: a RAW picture each (a Blob, an ArrayBuffer or a typed array; the first 64,800
//   bytes count, as on the PC), or null for a file that is not there; one not given stays as it
//   is. width: the program's command-line word (a number or text). speed: a number from the
//   program's range, or 'max'. Resolves to 'ended' when the run has ended, or 'replaced' when
//   another run took its place first; rejects when a picture cannot be read or the speed is not
//   understood, changing nothing.
export function installApi(page) {
  window.bandsweep = Object.freeze({
    play: (options) => page.play(options),
  });
}
