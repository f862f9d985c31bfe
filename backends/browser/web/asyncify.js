// Lets the program block: an import that must wait (for a key, for the next frame) returns a
// promise; the program's stack unwinds into a buffer of its own, the page goes on, and when the
// promise settles the same call resumes where it stood. Built on binaryen's Asyncify pass.
const NORMAL = 0;
const UNWINDING = 1;
const REWINDING = 2;

export class Asyncify {
  constructor() {
    this.exports = null;
    this.stackStart = 0;
    this.stackEnd = 0;
    this.resumeValue = undefined;
    this.pending = null;
  }

  // The instance's exports; the program reserves the unwind buffer and tells where it is.
  bind(exports, stackStart, stackEnd) {
    this.exports = exports;
    this.stackStart = stackStart;
    this.stackEnd = stackEnd;
  }

  // An import that may wait: impl returns a value, or a promise of one to wait for.
  suspending(impl) {
    return (...args) => {
      const exports = this.exports;
      if (exports.asyncify_get_state() === REWINDING) {
        exports.asyncify_stop_rewind();
        return this.resumeValue;
      }
      const result = impl(...args);
      if (!(result instanceof Promise)) return result;
      const view = new Uint32Array(exports.memory.buffer);
      view[this.stackStart >> 2] = this.stackStart + 8;
      view[(this.stackStart >> 2) + 1] = this.stackEnd;
      this.pending = result;
      exports.asyncify_start_unwind(this.stackStart);
      return 0; // ignored: the stack is unwinding
    };
  }

  // Calls an export that may wait, and settles when it has truly returned.
  async call(name, ...args) {
    const exports = this.exports;
    let result = exports[name](...args);
    while (exports.asyncify_get_state() === UNWINDING) {
      exports.asyncify_stop_unwind();
      this.resumeValue = await this.pending;
      this.pending = null;
      exports.asyncify_start_rewind(this.stackStart);
      result = exports[name](...args);
    }
    return result;
  }
}

export const asyncifyStates = { NORMAL, UNWINDING, REWINDING };
