// Photos into RAW pictures that share one palette (a pair, or a set), with the native converter's
// own core: each photo is decoded (a JPEG by the native converter's decoder, others by the
// browser; shrunk while decoding), the core fits them to the screen, quantises them to one
// palette and writes the files, in a worker.
import { runCore } from './cores.js';
import { decodePhoto } from './photos.js';

// The converter's options, by their names on its command line; the first of each is its default.
export const PAIR_OPTIONS = {
  fit: ['cover', 'contain', 'stretch'],
  order: ['luma', 'none'],
  dither: [false, true, 'diffusion', 'ordered'],
};

// A set takes from 2 to this many photos on the page.
export const MOST_SET_PHOTOS = 12;

// palette: none (a palette made for the photos), a name ('vga'), or a palette file's text or
// bytes (a string, a Blob, an ArrayBuffer or a typed array); the core reads it as the tool does.
async function checked({ fit = 'cover', order = 'luma', dither = false, palette = null } = {}) {
  for (const [name, value] of Object.entries({ fit, order, dither })) {
    if (!PAIR_OPTIONS[name].includes(value)) {
      throw new RangeError(`${name} ${JSON.stringify(value)} is not understood (${PAIR_OPTIONS[name].map((v) => JSON.stringify(v)).join(' or ')})`);
    }
  }
  if (palette instanceof Blob) palette = new Uint8Array(await palette.arrayBuffer());
  return { fit, order, dither, palette };
}

// Photos decoded at once: the browser decodes each on a thread of its own, and a set's photos
// then take far less than one after another (JPEGs the cores' worker decodes go one after
// another there); a few at a time, so that a phone's memory holds the full-size pixels some
// decoders make on the way.
const DECODED_AT_ONCE = 2;

// photos: Blobs of photos. progress(text): what is being done. Resolves to the RAW pictures,
// 64,800-byte Uint8Arrays in the order of the photos.
async function convert(photos, options, progress, saying) {
  const settings = await checked(options);
  const pictures = new Array(photos.length);
  let next = 0;
  let done = 0;
  const decoder = async () => {
    while (next < photos.length) {
      const k = next++;
      pictures[k] = await decodePhoto(photos[k], settings.fit);
      done += 1;
      progress(`Decoded ${done} of ${photos.length} photos…`);
    }
  };
  progress(`Decoding ${photos.length} photos…`);
  await Promise.all(Array.from({ length: Math.min(DECODED_AT_ONCE, photos.length) }, decoder));
  progress(saying);
  return runCore('set', { pictures, ...settings }, {
    transfer: pictures.map((p) => p.rgba.buffer),
    progress: (stage) => progress(stage),
  });
}

// first, second: Blobs of photos. Resolves to { pic1, pic2 }, two 64,800-byte Uint8Arrays.
export async function pair(first, second, options, progress = () => {}) {
  const [pic1, pic2] = await convert([first, second], options, progress, 'Making one palette for both…');
  return { pic1, pic2 };
}

// photos: from 2 to MOST_SET_PHOTOS Blobs of photos, in the order of the chain. Resolves to
// their RAW pictures in that order, as bandsweep-raw set writes 01.raw, 02.raw, ...
export async function set(photos, options, progress = () => {}) {
  photos = [...photos];
  if (photos.length < 2 || photos.length > MOST_SET_PHOTOS) {
    throw new RangeError(`a set takes from 2 to ${MOST_SET_PHOTOS} photos, not ${photos.length}`);
  }
  return convert(photos, options, progress, 'Making one palette for all…');
}
