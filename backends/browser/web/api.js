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
//   them, the page's own when not given; the recorder's options by their long names: every,
//   fps, speed, size ('640x480'), raw, scale, aspect, hold, 'first-hold', loop, look ('sharp'
//   or 'crt', for the PNG), frame ('4:3', '1:1', '9:16' or '16:9': the picture on a black canvas
//   of that shape), duration (seconds of sweep) and 'there-and-back' (true: then the pair
//   swapped, the second picture sweeping back to the first), each for the formats the recorder's
//   rules give it. set: in place of pic1 and pic2, the RAW pictures of a set (as set resolves to,
//   2 to 12 of them), recorded as bandsweep-record --set records them: each picture into the
//   next, and with 'there-and-back' the last into the first (in every format). Resolves to a
//   Blob.
//
// Every call checks what it is given before doing anything, and rejects with one line in these
// words: an option the call does not take (misspelt or not), a value of the wrong type or out
// of its range, a picture or photo missing or of a kind it cannot read. The recorder's options are
// checked by the recorder's own rules, compiled into its module, so a script meets the very
// ranges and defaults bandsweep-record has ("hold takes 0 to 600 seconds, not 700").
const PICTURE_OPTIONS = ['pic1', 'pic2', 'width'];
const PLAY_OPTIONS = [...PICTURE_OPTIONS, 'speed'];

const isPlainObject = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);
const isBytes = (value) => value instanceof Blob || value instanceof ArrayBuffer || ArrayBuffer.isView(value);

// options: undefined or an object; returns it as an object.
function optionsOf(call, options) {
  if (options === undefined) return {};
  if (!isPlainObject(options)) throw new TypeError(`${call}'s options are an object, such as { width: 7 }`);
  return options;
}

function checkPictures(call, options) {
  for (const name of ['pic1', 'pic2']) {
    const value = options[name];
    if (value !== undefined && value !== null && !isBytes(value)) {
      throw new TypeError(`${call}: ${name} is a RAW picture (a Blob, an ArrayBuffer or a typed array) or null`);
    }
  }
  const { width } = options;
  if (width !== undefined && typeof width !== 'number' && typeof width !== 'string') {
    throw new TypeError(`${call}: width is a number or text, as the program's command line takes it`);
  }
}

function checkPlay(given) {
  const options = optionsOf('play', given);
  const unknown = Object.keys(options).find((name) => !PLAY_OPTIONS.includes(name));
  if (unknown !== undefined) throw new RangeError(`play takes no option ${JSON.stringify(unknown)} (it takes ${PLAY_OPTIONS.join(', ')})`);
  checkPictures('play', options);
  return options;
}

// The converter's options, by their names and values in converter.js (loaded when photos are
// first converted): a name it does not have or a value it does not take is refused here.
async function checkConverterOptions(call, given) {
  const options = optionsOf(call, given);
  const { PAIR_OPTIONS } = await import('./converter.js');
  const names = [...Object.keys(PAIR_OPTIONS), 'palette'];
  const shown = (value) => (typeof value === 'string' ? JSON.stringify(value) : String(value));
  for (const [name, value] of Object.entries(options)) {
    if (value === undefined) continue;
    if (!names.includes(name)) throw new RangeError(`${call} takes no option ${JSON.stringify(name)} (it takes ${names.join(', ')})`);
    if (name === 'palette') {
      if (value !== null && typeof value !== 'string' && !isBytes(value)) {
        throw new TypeError('palette is a name, or a palette file\'s text or bytes (a string, a Blob, an ArrayBuffer or a typed array)');
      }
    } else if (!PAIR_OPTIONS[name].includes(value)) {
      const words = PAIR_OPTIONS[name].map(shown);
      throw new RangeError(`${name} takes ${words.slice(0, -1).join(', ')} or ${words.at(-1)}, not ${shown(value)}`);
    }
  }
  return options;
}

async function checkPair(first, second, given) {
  for (const [which, photo] of [['first', first], ['second', second]]) {
    if (!(photo instanceof Blob)) throw new TypeError(`pair takes two photos (Blobs or Files): the ${which} is ${photo === undefined ? 'missing' : 'not one'}`);
  }
  return checkConverterOptions('pair', given);
}

async function checkSet(photos, given) {
  if (!Array.isArray(photos)) throw new TypeError('set takes an array of photos (Blobs or Files)');
  const other = photos.findIndex((photo) => !(photo instanceof Blob));
  if (other >= 0) throw new TypeError(`set takes photos (Blobs or Files): number ${other + 1} is not one`);
  return checkConverterOptions('set', given);
}

function checkRecord(format, given) {
  const options = optionsOf('record', given);
  checkPictures('record', options);
  const { set } = options;
  if (set !== undefined) {
    if (!Array.isArray(set) || set.length < 2 || set.length > 12 || !set.every(isBytes)) {
      throw new TypeError('record: set is an array of 2 to 12 RAW pictures (Blobs, ArrayBuffers or typed arrays)');
    }
    if (options.pic1 !== undefined || options.pic2 !== undefined) throw new TypeError('record: a set takes the place of pic1 and pic2: give one or the other');
  }
  return options;
}

export function installApi(page) {
  window.bandsweep = Object.freeze({
    play: async (options) => page.play(checkPlay(options)),
    pair: async (first, second, options) => page.pair(first, second, await checkPair(first, second, options)),
    set: async (photos, options) => page.set(photos, await checkSet(photos, options)),
    record: async (format, options) => page.record(format, checkRecord(format, options)),
  });
}
