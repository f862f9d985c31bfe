// The worker the portable cores run in (see cores.js): each job's module loads at its first job
// and stays for the next. A load that failed (the network, the host) is tried again at the next.
import { CoreError, Cores, compiled } from './cores/cores.mjs';
import { SCREEN_BYTES } from './monitor.js';
import { handFiles, writeScratch } from './run.js';
import { Wasi } from './wasi.js';

// Named in full, so that the site's build finds them to rename.
const CORES = {
  'bandsweep-raw': new URL('./cores/bandsweep-raw.wasm', import.meta.url),
  'bandsweep-record': new URL('./cores/bandsweep-record.wasm', import.meta.url),
  'bandsweep-jpeg': new URL('./cores/bandsweep-jpeg.wasm', import.meta.url),
  'bandsweep-tiff': new URL('./cores/bandsweep-tiff.wasm', import.meta.url),
  'bandsweep-heic': new URL('./cores/bandsweep-heic.wasm', import.meta.url),
};
const PROGRAM = new URL('./bandsweep.wasm', import.meta.url);

const loaded = new Map();
// A module whose call trapped is in no state to go on (see cores.mjs): the next job loads it again.
const core = async (name) => {
  if (loaded.has(name) && (await loaded.get(name).catch(() => null))?.broken !== false) loaded.delete(name);
  if (!loaded.has(name)) loaded.set(name, Cores.load(fetch(CORES[name])));
  return loaded.get(name);
};

let program = null;
const compiledProgram = () => {
  program ??= compiled(fetch(PROGRAM)).catch((error) => {
    program = null;
    throw error;
  });
  return program;
};

// The program run for a recording by the recorder itself (backends/record), as bandsweep-record
// runs it: calls frame(timeNs, indices, palette) for every frame it takes, with the time it shows
// from (the first hold included) and the palette widened to 8 bits. settings: as the recorder's
// rules settled them. joined: the runs on the files' pictures in turn, as bandsweep-record records
// a set or a pair there and back, rather than one run on the pair; bells(count, timeNs) then hears
// each earlier run's bells, with the time its final screen appeared.
async function recordingRun({ files, joined = false, words, settings }, frame, bells = () => {}) {
  const module = await compiledProgram();
  const wasi = new Wasi();
  let exports = null;
  const page = {};
  for (const { module: from, name } of WebAssembly.Module.imports(module)) {
    if (from === 'page') page[name] = () => 0;
  }
  page.recorded_frame = (timeNs, pixels, palette) => {
    const memory = new Uint8Array(exports.memory.buffer);
    frame(timeNs, memory.subarray(pixels, pixels + SCREEN_BYTES), memory.slice(palette, palette + 768));
  };
  page.recorded_bells = bells;
  const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi.imports, page });
  exports = instance.exports;
  wasi.bind(exports.memory);
  exports._initialize();
  handFiles(exports, files);
  writeScratch(exports, words);
  const { every = 0, fps, speed = 1, firstHoldSeconds = 0, durationSeconds = 0, holdSeconds = 0,
    thereAndBack = false } = settings;
  const ran = exports.bandsweep_record_run(words.length, every, fps, speed, firstHoldSeconds, durationSeconds,
    joined ? 1 : 0, thereAndBack ? 1 : 0, holdSeconds);
  if (ran === 2) throw new RangeError(`duration ${durationSeconds} needs a pace beyond the speeds a run takes`);
  if (ran !== 0) throw new Error('the run showed no graphics screen');
}

const JOBS = {
  // The recorder's options as a script gives them, checked by the recorder's rules: the settings
  // with every default filled in.
  async settings({ format, options }) {
    return { result: (await core('bandsweep-record')).recordSettings(format, options), transfer: [] };
  },

  // A run recorded as a GIF or WebP, the native recorder's bytes: the frames the recorder takes,
  // into the recorder's encoder. settings: as the recorder's rules settled them. Resolves to the
  // file's bytes and, for the MP4 made from them, the bells of a joined recording's earlier runs
  // ({ count, timeNs }, timeNs as the frames' times) and, with times, each new screen's time in
  // whole nanoseconds: the animation keeps a screen's time only to its unit (a WebP's
  // millisecond), which puts a screen on the wrong video frame where the time is half way
  // between two.
  async record({ kind, files, joined, words, settings, times = false }, progress) {
    const { width, height, canvasWidth, canvasHeight, loop, holdSeconds, fps } = settings;
    const animation = (await core('bandsweep-record')).animation(kind,
      { width, height, canvasWidth, canvasHeight, loop, holdSeconds });
    let frames = 0;
    const earlierBells = [];
    const screenTimesNs = [];
    let last = null;
    const isNew = (indices, palette) => !last || !indices.every((value, k) => value === last.indices[k])
      || !palette.every((value, k) => value === last.palette[k]);
    try {
      await recordingRun({ files, joined, words, settings }, (timeNs, indices, palette) => {
        animation.add(indices, palette, timeNs);
        if (times && isNew(indices, palette)) {
          screenTimesNs.push(timeNs);
          last = { indices: indices.slice(), palette };
        }
        frames += 1;
        if (frames % fps === 0) progress(`Recording: ${frames / fps} s of the run…`);
      }, (count, timeNs) => earlierBells.push({ count, timeNs }));
    } catch (error) {
      animation.drop();
      throw error;
    }
    progress('Writing the file…');
    const bytes = animation.finish();
    return { result: { bytes, earlierBells, screenTimesNs }, transfer: [bytes.buffer] };
  },

  // The final screen as a PNG, the native recorder's bytes: the run's last frame, at the size
  // and with the look asked for. The recorder takes the screen after each pass, as for a PNG.
  async png({ files, joined, words, settings }, progress) {
    const recorder = core('bandsweep-record');
    let last = null;
    await recordingRun({ files, joined, words, settings: { ...settings, every: 2, holdSeconds: 0 } }, (_timeNs, indices, palette) => {
      last = { indices: indices.slice(), palette };
    });
    progress('Writing the file…');
    const { width, height, canvasWidth, canvasHeight, look } = settings;
    const bytes = (await recorder).png(last.indices, last.palette,
      { width, height, canvasWidth, canvasHeight, look });
    return { result: bytes, transfer: [bytes.buffer] };
  },

  // A JPEG file's bytes decoded as the native converter decodes them for the fit:
  // { width, height, orientation, depth, rgba } (a colour profile applied, in 16-bit sRGB); null
  // for one it leaves to the browser (CMYK, a profile libvips would replace); { refused } with
  // the decoder's reason for one the native converter refuses.
  async jpeg({ bytes, fit }) {
    const decoder = await core('bandsweep-jpeg');
    try {
      const picture = decoder.decodeJpeg(bytes, { fit });
      return { result: picture, transfer: picture ? [picture.rgba.buffer] : [] };
    } catch (error) {
      // A damaged file stops libjpeg's call (the module is loaded afresh for the next).
      if (error instanceof CoreError && (error.refused || decoder.broken)) {
        return { result: { refused: error.message }, transfer: [] };
      }
      throw error;
    }
  },

  // A PNG's 8-bit pixels (bands 3 or 4) through its colour profile, as the native converter
  // applies it: { width, height, orientation, depth, rgba }, or null for a profile libvips would
  // not take as it stands.
  async profile({ pixels, width, height, bands, profile }) {
    const picture = (await core('bandsweep-jpeg')).applyProfile(pixels, width, height, bands, profile);
    return { result: picture, transfer: picture ? [picture.rgba.buffer] : [] };
  },

  // A TIFF file's bytes decoded as the native converter decodes them (cores.mjs, decodeTiff);
  // { refused } with the decoder's one line for one it refuses.
  async tiff({ bytes }) {
    try {
      const picture = (await core('bandsweep-tiff')).decodeTiff(bytes);
      return { result: picture, transfer: [picture.rgba.buffer] };
    } catch (error) {
      if (error instanceof CoreError && error.refused) return { result: { refused: error.message }, transfer: [] };
      throw error;
    }
  },

  // A HEIC file's bytes decoded as the native converter decodes them (cores.mjs, decodeHeic);
  // { refused } with the decoder's one line for one it refuses.
  async heic({ bytes }) {
    try {
      const picture = (await core('bandsweep-heic')).decodeHeic(bytes);
      return { result: picture, transfer: [picture.rgba.buffer] };
    } catch (error) {
      if (error instanceof CoreError && error.refused) return { result: { refused: error.message }, transfer: [] };
      throw error;
    }
  },

  // Pictures ({ width, height, rgba, orientation, depth }) into RAW pictures with one palette: a pair,
  // or a set.
  async set({ pictures, fit, order, dither, palette }) {
    const raws = (await core('bandsweep-raw')).set(pictures, { fit, order, dither, palette });
    return { result: raws, transfer: raws.map((raw) => raw.buffer) };
  },
};

self.onmessage = async ({ data: { id, kind, input } }) => {
  try {
    const progress = (stage) => self.postMessage({ id, progress: stage });
    const { result, transfer } = await JOBS[kind](input, progress);
    self.postMessage({ id, result }, transfer);
  } catch (error) {
    self.postMessage({ id, error: error.message });
  }
};
