// Two photos into a pair of RAW pictures, with the native converter's own core: the browser
// decodes each photo (shrunk while decoding), the core fits both to the screen, quantises them to
// one palette and writes the two files, in a worker.
import { runCore } from './cores.js';
import { decodePhoto } from './photos.js';

// The converter's options, by their names on its command line; the first of each is its default.
export const PAIR_OPTIONS = {
  fit: ['cover', 'contain', 'stretch'],
  order: ['luma', 'none'],
};

function checked({ fit = 'cover', order = 'luma', dither = false } = {}) {
  for (const [name, value] of Object.entries({ fit, order })) {
    if (!PAIR_OPTIONS[name].includes(value)) {
      throw new RangeError(`${name} ${JSON.stringify(value)} is not understood (${PAIR_OPTIONS[name].join(' or ')})`);
    }
  }
  return { fit, order, dither: Boolean(dither) };
}

// first, second: Blobs of photos. progress(text): what is being done. Resolves to { pic1, pic2 },
// two 64,800-byte Uint8Arrays.
export async function pair(first, second, options, progress = () => {}) {
  const settings = checked(options);
  progress('Decoding the first photo…');
  const one = await decodePhoto(first, settings.fit);
  progress('Decoding the second photo…');
  const two = await decodePhoto(second, settings.fit);
  progress('Making one palette for both…');
  return runCore('pair', { pictures: [one, two], ...settings }, {
    transfer: [one.rgba.buffer, two.rgba.buffer],
    progress: (stage) => progress(stage),
  });
}
