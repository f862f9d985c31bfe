// The little of WASI the program asks for: a clock, and standard error, whose lines (a picture
// that cannot be opened, say) go to the browser's console as warnings. The program opens no file:
// the page hands it the pictures' bytes (see handFiles in run.js), and the text screen is the
// page's own.
const ESUCCESS = 0;
const EBADF = 8;
const ESPIPE = 70;
const STDERR = 2;

export class Wasi {
  constructor() {
    this.stderrLine = '';
    this.memory = null;
    this.imports = this.#functions();
  }

  // The instance's memory, once it exists.
  bind(memory) { this.memory = memory; }

  #standardError(bytes) {
    const lines = (this.stderrLine + new TextDecoder().decode(bytes)).split('\n');
    this.stderrLine = lines.pop();
    for (const line of lines) console.warn(line);
  }

  #view() { return new DataView(this.memory.buffer); }
  #bytes() { return new Uint8Array(this.memory.buffer); }

  #functions() {
    return {
      clock_time_get: (_id, _precision, out) => {
        const ns = BigInt(Math.round(performance.now() * 1e6));
        this.#view().setBigUint64(out, ns, true);
        return ESUCCESS;
      },
      fd_write: (fd, iovs, iovCount, out) => {
        if (fd !== STDERR) return EBADF;
        const view = this.#view();
        let total = 0;
        for (let k = 0; k < iovCount; ++k) {
          const base = view.getUint32(iovs + 8 * k, true);
          const length = view.getUint32(iovs + 8 * k + 4, true);
          this.#standardError(this.#bytes().slice(base, base + length));
          total += length;
        }
        view.setUint32(out, total, true);
        return ESUCCESS;
      },
      // Standard output and error are streams, and there is nothing else to seek or close.
      fd_seek: (fd) => (fd <= STDERR ? ESPIPE : EBADF),
      fd_close: () => EBADF,
    };
  }
}
