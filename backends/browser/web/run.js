// One run of the program: a fresh instance of the module, as a fresh process on the PC, with the
// page as its console and display. The program blocks in its key waits and between frames; the
// page goes on meanwhile (see asyncify.js).
import { Asyncify } from './asyncify.js';
import { Wasi } from './wasi.js';

const STATES = ['banner', 'running', 'final-wait', 'ended'];
// How many times the page was hidden: a frame that waited across a hiding held the run up. (A
// worker, which takes writeScratch from here, has no page to hide.)
let hidings = 0;
globalThis.document?.addEventListener('visibilitychange', () => { if (document.hidden) hidings += 1; });
const SHIFT = 1;
const CTRL = 2;
const ALT = 4;

// Writes NUL-terminated strings at the start of the module's scratch buffer, cut to fit.
export function writeScratch(exports, strings) {
  const encoder = new TextEncoder();
  const size = exports.bandsweep_scratch_size();
  const scratch = new Uint8Array(exports.memory.buffer, exports.bandsweep_scratch(), size);
  scratch.fill(0);
  let at = 0;
  for (const text of strings) {
    const bytes = encoder.encode(text).subarray(0, Math.max(0, size - at - 1));
    scratch.set(bytes, at);
    at = Math.min(size, at + bytes.length + 1);
  }
}

// Hands the module the run's picture files (a Map from name to Uint8Array): the program opens them
// by name, as it opens the files of its folder natively.
export function handFiles(exports, files) {
  for (const [name, bytes] of files) {
    writeScratch(exports, [name]);
    const at = exports.bandsweep_file(bytes.length);
    new Uint8Array(exports.memory.buffer, at, bytes.length).set(bytes);
  }
}

// An instance of the program that never runs, to ask it how it reads things: the page's imports
// are stubs.
async function idleInstance(module) {
  const wasi = new Wasi();
  const imports = { wasi_snapshot_preview1: wasi.imports, page: {} };
  for (const { module: from, name } of WebAssembly.Module.imports(module)) {
    if (from === 'page') imports.page[name] = () => 0;
  }
  const { exports } = await WebAssembly.instantiate(module, imports);
  wasi.bind(exports.memory);
  exports._initialize();
  return exports;
}

export class Run {
  // module: the compiled program. files: a Map from name to Uint8Array (pic1.raw, pic2.raw).
  // words: the command line after the program's path. speed: a number or "max".
  // page: { screen, text, bells, state(name, run), pass(ended, bandStart, run) }.
  constructor(module, { files, words, speed, page }) {
    this.module = module;
    this.files = files;
    this.words = words;
    this.speed = speed;
    this.page = page;
    this.cancelled = false;
    this.graphics = false;
    this.keyWaiter = null;
    this.exports = null;
    this.ended = false;
  }

  // How the program reads a speed setting: { speed } (0: unpaced) when it understands it, else
  // { speed: null, range } with the range it takes.
  static async readSpeed(module, setting) {
    const exports = await idleInstance(module);
    writeScratch(exports, [setting]);
    const speed = exports.bandsweep_parse_speed();
    if (speed >= 0) return { speed };
    const at = exports.bandsweep_speed_range();
    const memory = new Uint8Array(exports.memory.buffer);
    return { speed: null, range: new TextDecoder().decode(memory.subarray(at, memory.indexOf(0, at))) };
  }

  async start() {
    const wasi = new Wasi();
    const asyncify = new Asyncify();
    const page = this.page;
    const imports = {
      wasi_snapshot_preview1: wasi.imports,
      page: {
        text_clear: () => page.text.clear(),
        text_write: (at, length) => page.text.write(this.#bytes(at, length)),
        show_graphics: (on) => {
          this.graphics = on !== 0;
          if (!this.graphics) page.screen.clear();
        },
        next_frame: asyncify.suspending(() => this.#nextFrame()),
        wait_keys: asyncify.suspending(() => this.#keysTyped()),
        bells: (count) => this.#ring(count),
        run_state: (state) => { if (!this.cancelled) page.state(STATES[state], this); },
        pass: (ended, bandStart) => page.pass?.(ended !== 0, bandStart, this),
        // Only a recording run hands frames over (see core_worker.js).
        recorded_frame: () => {},
        recorded_bells: () => {},
      },
    };
    const instance = await WebAssembly.instantiate(this.module, imports);
    const exports = instance.exports;
    this.exports = exports;
    wasi.bind(exports.memory);
    exports._initialize();
    const stack = exports.bandsweep_unwind_stack();
    asyncify.bind(exports, stack, stack + exports.bandsweep_unwind_stack_size());
    handFiles(exports, this.files);
    writeScratch(this.exports, [String(this.speed), ...this.words]);
    await asyncify.call('bandsweep_run', this.words.length);
    this.ended = true;
  }

  // The run is abandoned: it never resumes, and its instance goes with it.
  cancel() {
    this.cancelled = true;
    this.keyWaiter = null;
  }

  // A key pressed on the page; true when it gave the program something.
  key(event) {
    // Keys before the program starts or after it has ended are the page's.
    if (!this.exports || this.cancelled || this.ended) return false;
    const altGraph = event.getModifierState?.('AltGraph');
    const modifiers = (event.shiftKey ? SHIFT : 0) |
      (event.ctrlKey && !altGraph ? CTRL : 0) | (event.altKey && !altGraph ? ALT : 0);
    writeScratch(this.exports, [event.key, event.code || '']);
    const given = this.exports.bandsweep_key(modifiers);
    if (given > 0 && this.keyWaiter) {
      const resume = this.keyWaiter;
      this.keyWaiter = null;
      resume();
    }
    return given > 0;
  }

  // The graphics memory and the colour table (6-bit red, green, blue) as they stand.
  screenState() {
    const exports = this.exports;
    return {
      memory: this.#bytes(exports.bandsweep_graphics_memory(),
        exports.bandsweep_screen_width() * exports.bandsweep_screen_height()),
      colours: this.#bytes(exports.bandsweep_colour_table(), 768),
    };
  }

  // Emulated time since the run began, in seconds.
  emulatedSeconds() { return this.exports.bandsweep_emulated_seconds(); }

  #bytes(at, length) {
    return new Uint8Array(this.exports.memory.buffer, at, length).slice();
  }

  #draw() {
    if (!this.graphics || this.cancelled) return;
    const exports = this.exports;
    const width = exports.bandsweep_screen_width();
    const height = exports.bandsweep_screen_height();
    const rgba = new Uint8Array(exports.memory.buffer, exports.bandsweep_screen_rgba(), width * height * 4);
    this.page.screen.draw(rgba, width, height);
  }

  // Resolves at the next frame: 1 when the page was hidden meanwhile (the run's pace counts afresh
  // rather than racing to make up the time), else 0.
  #nextFrame() {
    const hidingsBefore = hidings;
    return new Promise((resolve) => {
      requestAnimationFrame(() => {
        if (this.cancelled) return; // never resumes
        this.#draw();
        resolve(hidings !== hidingsBefore || document.hidden ? 1 : 0);
      });
    });
  }

  #keysTyped() {
    requestAnimationFrame(() => this.#draw());
    return new Promise((resolve) => { this.keyWaiter = resolve; });
  }

  #ring(count) {
    const rate = this.page.bells.sampleRate;
    if (!rate || this.cancelled) return;
    const exports = this.exports;
    const at = exports.bandsweep_bell_samples(count, rate);
    const length = exports.bandsweep_bell_samples_count();
    this.page.bells.play(new Int16Array(exports.memory.buffer, at, length).slice());
  }
}
