// window.bandsweep: the page for scripts, through the same roads as its own controls.
//
// play({ pic1, pic2, width, speed }) starts the program on the page's screen, as Play again does.
//   pic1, pic2: a RAW picture each (a Blob, an ArrayBuffer or a typed array; the first 64,800
//   bytes count, as on the PC), or null for a file that is not there; one not given stays as it
//   is. width: the program's command-line word (a number or text). speed: a number from the
//   program's range, or 'max'. Resolves to 'ended' when the run has ended, or 'replaced' when
//   another run took its place first; rejects when a picture cannot be read or the speed is not
//   understood, changing nothing.
//
// pair(first, second, { fit, order, dither, palette }) makes a pair of RAW pictures from two
//   photos (Blobs the browser decodes) with the converter's own core, as bandsweep-raw pair does:
//   options by the tool's names and with its defaults (fit cover, contain or stretch; order luma
//   or none; dither false, true or 'diffusion', or 'ordered'; palette none, 'vga', or a palette
//   file's text or bytes: a string, Blob, ArrayBuffer or typed array). Resolves to { pic1, pic2 },
//   two 64,800-byte Uint8Arrays; rejects with one line (a format the browser cannot decode, an
//   option not understood, a palette file the tool would refuse).
//
// set(photos, options) makes RAW pictures that share one palette from 2 to 12 photos, as
//   bandsweep-raw set does: options as pair's. Resolves to an array of 64,800-byte Uint8Arrays in
//   the order of the photos (the tool's 01.raw, 02.raw, ...).
//
// record(format, { pic1, pic2, width, ...options }) records the run as bandsweep-record does:
//   format 'gif', 'webp' or 'png' (the final screen; the native recorder's bytes) or 'mp4'
//   (H.264 and the bells, made by the browser; see the README). pic1, pic2, width as play takes
//   them, the page's own when not given; the recorder's options by their long names: fps, size
//   ('640x480'), raw, scale, aspect, hold, 'first-hold', loop, and look ('sharp' or 'crt', for
//   the PNG). Resolves to a Blob.
export function installApi(page) {
  window.bandsweep = Object.freeze({
    play: (options) => page.play(options),
    pair: (first, second, options) => page.pair(first, second, options),
    set: (photos, options) => page.set(photos, options),
    record: (format, options) => page.record(format, options),
  });
}
