// The tools' cores from JavaScript, in a Web Worker or in Node.js: loads one of the modules
// of bandsweep_cores.h and wraps its calls, copying inputs in and results out. Only the page's
// code that asks for a conversion or a recording loads this; nothing loads it at first.
//
//   const converter = await Cores.load(fetch('cores/bandsweep-raw.wasm'));
//   const [pic1, pic2] = converter.pair(first, second, { fit: 'cover' });   // Uint8Arrays
//
// A picture is { width, height, rgba } (rgba: 8-bit RGBA, width x height x 4, as ImageData's
// data). A failure throws a CoreError whose message is the tool's own line; `refused` tells bad
// input from a failure of the library. A call that trapped (a libpng error, which cannot come
// back here) leaves the module unusable: `broken` says so, and the caller loads it again.

const OK = 0;
const REFUSED = 1;
const FITS = { cover: 0, contain: 1, stretch: 2 };
const ORDERS = { luma: 0, none: 1 };
const DITHERS = { false: 0, true: 1, diffusion: 1, ordered: 2 };
const PALETTE_MADE = 0;
const PALETTE_NAMED = 1;
const PALETTE_FILE = 2;
const PALETTE_NAMES = ['vga'];
const KINDS = { gif: 0, webp: 1 };
const OUTPUTS = { gif: 0, webp: 1, mp4: 2, png: 3 };
const LOOKS = { sharp: 0, crt: 1 };
const SCREEN_BYTES = 64000;
const PALETTE_BYTES = 768;

export class CoreError extends Error {
  constructor(message, refused) {
    super(message);
    this.refused = refused;
  }
}

// The little of WASI the modules ask for: the converter's library and the program can write a
// line to standard error (shown as a warning), the C library asks for the clock, the environment
// (there is none) and its preopened folders (there are none); no file is ever opened (the JPEG
// decoder's colour engine, lcms2, could open a profile's file, but is given only bytes).
function quietWasi(memory) {
  const ENOSYS = 52;
  const EBADF = 8;
  const view = () => new DataView(memory().buffer);
  return {
    fd_write: (fd, iovs, count, written) => {
      let total = 0;
      let text = '';
      for (let k = 0; k < count; ++k) {
        const base = view().getUint32(iovs + 8 * k, true);
        const length = view().getUint32(iovs + 8 * k + 4, true);
        text += new TextDecoder().decode(new Uint8Array(memory().buffer, base, length));
        total += length;
      }
      if (fd === 2 && text.trim()) console.warn(text.trimEnd());
      view().setUint32(written, total, true);
      return 0;
    },
    environ_sizes_get: (count, size) => {
      view().setUint32(count, 0, true);
      view().setUint32(size, 0, true);
      return 0;
    },
    environ_get: () => 0,
    clock_time_get: (_id, _precision, out) => {
      view().setBigUint64(out, BigInt(Math.round(performance.now() * 1e6)), true);
      return 0;
    },
    fd_prestat_get: () => EBADF,
    fd_prestat_dir_name: () => EBADF,
    fd_close: () => EBADF,
    fd_fdstat_get: () => EBADF,
    fd_fdstat_set_flags: () => EBADF,
    fd_filestat_get: () => EBADF,
    fd_read: () => EBADF,
    fd_seek: () => EBADF,
    path_open: () => ENOSYS,
    path_remove_directory: () => ENOSYS,
    path_unlink_file: () => ENOSYS,
    poll_oneoff: () => ENOSYS,
    proc_exit: (code) => { throw new CoreError(`the module stopped (${code})`, false); },
  };
}

export class Cores {
  // source: a Response (or a promise of one), or the module's bytes. wasi, when given, is an
  // object with wasiImport and initialize(instance), as node:wasi's WASI is.
  static async load(source, { wasi } = {}) {
    let instance = null;
    const memory = () => instance.exports.memory;
    const imports = { wasi_snapshot_preview1: wasi ? wasi.wasiImport : quietWasi(memory) };
    instance = await WebAssembly.instantiate(await compiled(source), imports);
    if (wasi) wasi.initialize(instance);
    else instance.exports._initialize();
    return new Cores(instance.exports);
  }

  constructor(exports) {
    this.exports = exports;
    this.broken = false;
    this.animations = 0;
  }

  // bandsweep-raw pair: two RAW pictures with one palette. Options as the tool's: fit (cover,
  // contain, stretch), order (luma, none), dither (false, true or 'diffusion', 'ordered'),
  // palette (none: one made for the pictures; 'vga'; or a palette file's text or bytes).
  pair(first, second, options = {}) {
    return this.set([first, second], options);
  }

  // bandsweep-raw to-raw: one RAW picture with a palette of its own (or the palette given).
  picture(picture, options = {}) {
    return this.set([picture], options)[0];
  }

  // bandsweep-raw set: a RAW picture for each picture, all with one palette; options as pair's.
  // A picture may carry its orientation tag (1 to 8; 1, upright, when not given) and its depth
  // (0: 8-bit RGBA; 3: the bytes of 16-bit RGB, native order), as decodeJpeg gives them.
  set(pictures, { fit = 'cover', order = 'luma', dither = false, palette = null } = {}) {
    const [kind, paletteBytes] = paletteChoice(palette);
    const codes = [choice(FITS, fit, 'fit'), choice(ORDERS, order, 'order'),
      choice(DITHERS, String(dither), 'dither')];
    const given = kind === PALETTE_MADE ? [] : [paletteBytes];
    return this.#withCopies([...pictures.map((p) => p.rgba), ...given], (pointers) => {
      const table = new Uint32Array(pictures.length * 4);
      pictures.forEach((p, k) => table.set(
        [pointers[k], p.width, p.height, (p.orientation ?? 1) + 256 * (p.depth ?? 0)], 4 * k));
      const at = this.exports.bs_alloc(table.byteLength);
      if (at === 0) throw new CoreError('out of memory', false);
      try {
        new Uint8Array(this.exports.memory.buffer, at, table.byteLength)
          .set(new Uint8Array(table.buffer));
        return this.exports.bs_raw_set(at, pictures.length, ...codes, kind,
          pointers[pictures.length] ?? 0, paletteBytes.length);
      } finally {
        this.exports.bs_free(at);
      }
    });
  }

  // cores/bandsweep-jpeg.wasm: a JPEG file's bytes decoded as bandsweep-raw decodes them for
  // the fit: { width, height, orientation, depth, rgba }, for set (a JPEG with a colour profile
  // in 16-bit sRGB, its profile applied); or null for a JPEG the converter turns to sRGB by
  // roads of its own (CMYK, a profile it would not take as it stands), to be decoded otherwise.
  decodeJpeg(bytes, { fit = 'cover' } = {}) {
    const code = choice(FITS, fit, 'fit');
    const outputs = this.#withCopies([bytes], ([file]) =>
      this.exports.bs_jpeg_decode(file, bytes.length, code));
    if (outputs.length === 0) return null;
    const header = new DataView(outputs[0].buffer, outputs[0].byteOffset, 16);
    const [width, height, orientation, depth] = [0, 4, 8, 12].map((at) => header.getUint32(at, true));
    return { width, height, orientation, depth, rgba: outputs[1] };
  }

  // cores/bandsweep-jpeg.wasm: a picture's 8-bit pixels (bands 3 or 4 a pixel) through its
  // colour profile's bytes into 16-bit sRGB, as the native converter applies a PNG's profile:
  // { width, height, depth, rgba }, for set; or null for a profile it would not take as it stands.
  applyProfile(pixels, width, height, bands, profile) {
    const outputs = this.#withCopies([pixels, profile], ([at, profileAt]) =>
      this.exports.bs_profile_apply(at, width, height, bands, profileAt, profile.length));
    if (outputs.length === 0) return null;
    return { width, height, orientation: 1, depth: bands, rgba: outputs[0] };
  }

  // cores/bandsweep-tiff.wasm: a TIFF file's bytes decoded as bandsweep-raw decodes them (the
  // first directory, 8-bit samples): { width, height, orientation, rgba, profile }, for set;
  // profile is the colour profile's bytes, which the decoder does not apply, or null.
  decodeTiff(bytes) {
    const outputs = this.#withCopies([bytes], ([file]) =>
      this.exports.bs_tiff_decode(file, bytes.length));
    const header = new DataView(outputs[0].buffer, outputs[0].byteOffset, 12);
    const [width, height, orientation] = [0, 4, 8].map((at) => header.getUint32(at, true));
    return { width, height, orientation, rgba: outputs[1], profile: outputs[2] ?? null };
  }

  // An animation from screens: kind 'gif' or 'webp'; add(indices, palette, timeNs) for each
  // screen (64,000 indices, 768 palette bytes, whole nanoseconds from the first); finish() gives
  // the file's bytes, drop() ends it without one. Any number may be under way at once.
  // canvasWidth x canvasHeight: the whole output, the picture in its middle on black (--frame);
  // the picture's own size unless given.
  animation(kind, { width = 640, height = 480, canvasWidth = width, canvasHeight = height, loop = 0,
    holdSeconds = 2 } = {}) {
    const id = this.animations++;
    this.#call(() => this.exports.bs_animation_begin(id, choice(KINDS, kind, 'kind'), width,
      height, canvasWidth, canvasHeight, loop, holdSeconds));
    return {
      add: (indices, palette, timeNs) => {
        if (indices.length !== SCREEN_BYTES || palette.length !== PALETTE_BYTES) {
          throw new CoreError('a screen is 64,000 indices and 768 palette bytes', true);
        }
        this.#withCopies([indices, palette], ([i, p]) =>
          this.exports.bs_animation_add(id, i, p, timeNs));
      },
      finish: () => this.#call(() => this.exports.bs_animation_finish(id))[0],
      drop: () => {
        if (!this.broken) this.exports.bs_animation_drop(id);
      },
    };
  }

  // bandsweep-record -o OUT.png from the final screen (64,000 indices, 768 palette bytes): width
  // and height as --size makes them, look 'sharp' or 'crt'. Returns the PNG's bytes.
  png(indices, palette, { width = 640, height = 480, canvasWidth = width, canvasHeight = height,
    look = 'sharp' } = {}) {
    if (indices.length !== SCREEN_BYTES || palette.length !== PALETTE_BYTES) {
      throw new CoreError('a screen is 64,000 indices and 768 palette bytes', true);
    }
    return this.#withCopies([indices, palette], ([i, p]) =>
      this.exports.bs_png(i, p, width, height, canvasWidth, canvasHeight,
        choice(LOOKS, look, 'look')))[0];
  }

  // The recorder's options as a script gives them ({ hold: 2, size: '640x480', ... }) for format
  // 'gif', 'webp', 'mp4' or 'png', checked by the recorder's own rules: the settings with every
  // default filled in ({ fps, firstHoldSeconds, holdSeconds, loop, width, height, canvasWidth,
  // canvasHeight, look }), or a
  // CoreError that names the option as the script does.
  recordSettings(format, options) {
    if (options === null || typeof options !== 'object' || Array.isArray(options)) {
      throw new CoreError('the options are an object, such as { hold: 2 }', true);
    }
    const TYPES = { number: 'n', string: 't', boolean: 'b' };
    const line = (text) => String(text).replace(/[\t\n\0]/g, ' ');
    const lines = Object.entries(options).filter(([, value]) => value !== undefined)
      .map(([name, value]) => `${line(name)}\t${TYPES[typeof value] ?? 'o'}\t${line(value)}\n`);
    const text = new TextEncoder().encode(`${lines.join('')}\0`);
    const [json] = this.#withCopies([text], ([t]) =>
      this.exports.bs_record_settings(choice(OUTPUTS, format, 'format'), t));
    return JSON.parse(new TextDecoder().decode(json));
  }

  // Copies the inputs into the module's memory, calls, frees them, and returns the results.
  #withCopies(inputs, call) {
    const pointers = [];
    try {
      for (const bytes of inputs) {
        const pointer = this.exports.bs_alloc(bytes.length);
        if (pointer === 0) throw new CoreError('out of memory', false);
        pointers.push(pointer);
        new Uint8Array(this.exports.memory.buffer, pointer, bytes.length).set(bytes);
      }
      return this.#call(() => call(pointers));
    } finally {
      if (!this.broken) for (const pointer of pointers) this.exports.bs_free(pointer);
    }
  }

  #call(call) {
    if (this.broken) throw new CoreError('the module stopped at an earlier call: load it again', false);
    const exports = this.exports;
    let status;
    try {
      status = call();
    } catch (error) {
      if (!(error instanceof WebAssembly.RuntimeError)) throw error;
      // A trap: the message, when the module kept one before it stopped, says why.
      this.broken = true;
      throw new CoreError(this.#error() || `the module stopped: ${error.message}`, false);
    }
    if (status !== OK) throw new CoreError(this.#error(), status === REFUSED);
    const outputs = [];
    for (let k = 0; k < exports.bs_output_count(); ++k) {
      const at = exports.bs_output_data(k);
      outputs.push(new Uint8Array(exports.memory.buffer, at, exports.bs_output_size(k)).slice());
    }
    return outputs;
  }

  #error() {
    const bytes = new Uint8Array(this.exports.memory.buffer, this.exports.bs_error());
    return new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0)));
  }
}

// A module from a Response (or a promise of one) or its bytes. A response that is not the file
// (an error page, a 503) is refused by its status; one served with a type other than
// application/wasm (as many hosts serve .wasm) is compiled from its bytes, as streaming
// compilation insists on that type.
export async function compiled(source) {
  const resolved = await source;
  if (typeof Response === 'undefined' || !(resolved instanceof Response)) return WebAssembly.compile(resolved);
  if (!resolved.ok) {
    const status = [resolved.status, resolved.statusText].filter(Boolean).join(' ');
    throw new CoreError(`${new URL(resolved.url).pathname.split('/').pop()} could not be loaded (${status})`, false);
  }
  const type = resolved.headers.get('Content-Type')?.split(';')[0].trim();
  if (type === 'application/wasm') return WebAssembly.compileStreaming(resolved);
  return WebAssembly.compile(await resolved.arrayBuffer());
}

// The palette option as the module takes it: a kind, and the name's or the file's bytes.
function paletteChoice(palette) {
  if (palette === null || palette === undefined) return [PALETTE_MADE, new Uint8Array(0)];
  if (PALETTE_NAMES.includes(palette)) return [PALETTE_NAMED, new TextEncoder().encode(palette)];
  if (typeof palette === 'string') return [PALETTE_FILE, new TextEncoder().encode(palette)];
  if (palette instanceof ArrayBuffer) return [PALETTE_FILE, new Uint8Array(palette)];
  if (ArrayBuffer.isView(palette)) {
    return [PALETTE_FILE, new Uint8Array(palette.buffer, palette.byteOffset, palette.byteLength)];
  }
  throw new CoreError('palette is a name (vga) or a palette file\'s text or bytes', true);
}

function choice(table, name, what) {
  if (!(name in table)) throw new CoreError(`no ${what} ${name}`, true);
  return table[name];
}
