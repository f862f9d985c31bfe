// The worker the portable cores run in (see cores.js): each job's module loads at its first job
// and stays for the next. A load that failed (the network, the host) is tried again at the next.
import { Cores, compiled } from './cores/cores.mjs';
import { writeScratch } from './run.js';
import { Wasi } from './wasi.js';

// Named in full, so that the site's build finds them to rename.
const CORES = {
  'bandsweep-raw': new URL('./cores/bandsweep-raw.wasm', import.meta.url),
  'bandsweep-record': new URL('./cores/bandsweep-record.wasm', import.meta.url),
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
const widen = (v) => (v << 2) | (v >> 4);

// The program run for a recording (see RecordingDisplay): calls frame(timeNs, indices, palette)
// for every frame, the palette widened to 8 bits as the recorder widens it.
async function recordingRun({ files, words, fps }, frame) {
  const module = await compiledProgram();
  const wasi = new Wasi({ files });
  let exports = null;
  const page = {};
  for (const { module: from, name } of WebAssembly.Module.imports(module)) {
    if (from === 'page') page[name] = () => 0;
  }
  page.recorded_frame = (timeNs, pixels, colours) => {
    const memory = new Uint8Array(exports.memory.buffer);
    frame(timeNs, memory.subarray(pixels, pixels + 64000), memory.slice(colours, colours + 768).map(widen));
  };
  const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi.imports, page });
  exports = instance.exports;
  wasi.bind(exports.memory);
  exports._initialize();
  writeScratch(exports, words);
  if (exports.bandsweep_record_run(words.length, fps) !== 0) throw new Error('the run showed no graphics screen');
}

const JOBS = {
  // A run recorded as a GIF or WebP, the native recorder's bytes: the frames of the program's run
  // at fps a second, the first picture held firstHoldSeconds before the sweep starts.
  async record({ kind, files, words, fps, width, height, loop, holdSeconds, firstHoldSeconds }, progress) {
    const animation = (await core('bandsweep-record')).animation(kind, { width, height, loop, holdSeconds });
    const firstHoldNs = Math.round(firstHoldSeconds * 1e9);
    let frames = 0;
    try {
      await recordingRun({ files, words, fps }, (timeNs, indices, palette) => {
        animation.add(indices, palette, frames === 0 ? timeNs : timeNs + firstHoldNs);
        frames += 1;
        if (frames % fps === 0) progress(`Recording: ${frames / fps} s of the run…`);
      });
    } catch (error) {
      animation.drop();
      throw error;
    }
    progress('Writing the file…');
    const bytes = animation.finish();
    return { result: bytes, transfer: [bytes.buffer] };
  },

  // The final screen as a PNG, the native recorder's bytes: the run's last frame, at the size
  // and with the look asked for.
  async png({ files, words, fps, width, height, look }, progress) {
    const recorder = core('bandsweep-record');
    let last = null;
    await recordingRun({ files, words, fps }, (_timeNs, indices, palette) => {
      last = { indices: indices.slice(), palette };
    });
    progress('Writing the file…');
    const bytes = (await recorder).png(last.indices, last.palette, { width, height, look });
    return { result: bytes, transfer: [bytes.buffer] };
  },

  // Pictures ({ width, height, rgba }) into RAW pictures with one palette: a pair, or a set.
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
