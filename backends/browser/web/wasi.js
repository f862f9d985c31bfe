// The little of WASI the program asks for: a clock, a folder of picture files held in memory
// (preopened as descriptor 3) that it opens, inspects and reads, and standard error, whose lines
// (a picture that cannot be opened, say) go to the browser's console as warnings. Anything else
// answers "not supported"; the text screen is the page's own (see run.js).
const ESUCCESS = 0;
const EBADF = 8;
const EINVAL = 28;
const ENOENT = 44;
const ENOTSUP = 58;
const ESPIPE = 70;
const STDERR = 2;
const WHENCE_SET = 0;
const WHENCE_CUR = 1;
const FILETYPE_DIRECTORY = 3;
const FILETYPE_REGULAR_FILE = 4;
const FILETYPE_CHARACTER_DEVICE = 2;
const PREOPEN_FD = 3;
const PREOPEN_NAME = '/';

export class Wasi {
  // files: a Map from name to Uint8Array.
  constructor({ files = new Map() } = {}) {
    this.files = files;
    this.open = new Map(); // descriptor -> { data, position }
    this.nextFd = PREOPEN_FD + 1;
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
    const unsupported = () => ENOTSUP;
    return {
      clock_time_get: (_id, _precision, out) => {
        const ns = BigInt(Math.round(performance.now() * 1e6));
        this.#view().setBigUint64(out, ns, true);
        return ESUCCESS;
      },
      fd_prestat_get: (fd, out) => {
        if (fd !== PREOPEN_FD) return EBADF;
        const view = this.#view();
        view.setUint32(out, 0, true); // a directory
        view.setUint32(out + 4, PREOPEN_NAME.length, true);
        return ESUCCESS;
      },
      fd_prestat_dir_name: (fd, path, length) => {
        if (fd !== PREOPEN_FD) return EBADF;
        this.#bytes().set(new TextEncoder().encode(PREOPEN_NAME).subarray(0, length), path);
        return ESUCCESS;
      },
      path_open: (dirFd, _lookup, path, pathLength, _oflags, _rights, _inherit, _fdflags, out) => {
        if (dirFd !== PREOPEN_FD) return EBADF;
        const name = new TextDecoder().decode(this.#bytes().subarray(path, path + pathLength));
        const data = this.files.get(name.replace(/^\.\//, ''));
        if (!data) return ENOENT;
        const fd = this.nextFd++;
        this.open.set(fd, { data, position: 0 });
        this.#view().setUint32(out, fd, true);
        return ESUCCESS;
      },
      fd_read: (fd, iovs, iovCount, out) => {
        const file = this.open.get(fd);
        if (!file) return EBADF;
        const view = this.#view();
        let total = 0;
        for (let k = 0; k < iovCount; ++k) {
          const base = view.getUint32(iovs + 8 * k, true);
          const length = view.getUint32(iovs + 8 * k + 4, true);
          const piece = file.data.subarray(file.position, file.position + length);
          this.#bytes().set(piece, base);
          file.position += piece.length;
          total += piece.length;
          if (piece.length < length) break;
        }
        view.setUint32(out, total, true);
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
      fd_seek: (fd, offset, whence, out) => {
        const file = this.open.get(fd);
        if (!file) return fd <= STDERR ? ESPIPE : EBADF;
        const base = whence === WHENCE_SET ? 0 : whence === WHENCE_CUR ? file.position : file.data.length;
        const position = base + Number(offset);
        if (position < 0) return EINVAL;
        file.position = position;
        this.#view().setBigUint64(out, BigInt(position), true);
        return ESUCCESS;
      },
      fd_close: (fd) => (this.open.delete(fd) ? ESUCCESS : EBADF),
      fd_fdstat_get: (fd, out) => {
        const type = fd === PREOPEN_FD ? FILETYPE_DIRECTORY
          : this.open.has(fd) ? FILETYPE_REGULAR_FILE
            : fd <= 2 ? FILETYPE_CHARACTER_DEVICE : -1;
        if (type < 0) return EBADF;
        const view = this.#view();
        view.setUint8(out, type);
        view.setUint16(out + 2, 0, true);
        view.setBigUint64(out + 8, 0xffffffffn, true);
        view.setBigUint64(out + 16, 0xffffffffn, true);
        return ESUCCESS;
      },
      fd_filestat_get: (fd, out) => {
        const file = this.open.get(fd);
        if (!file) return fd === PREOPEN_FD ? EINVAL : EBADF;
        const view = this.#view();
        for (let k = 0; k < 64; k += 8) view.setBigUint64(out + k, 0n, true);
        view.setUint8(out + 16, FILETYPE_REGULAR_FILE);
        view.setBigUint64(out + 32, BigInt(file.data.length), true);
        return ESUCCESS;
      },
      poll_oneoff: unsupported,
      proc_exit: (code) => { throw new Error(`the program exited with status ${code}`); },
    };
  }
}
