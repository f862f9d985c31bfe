// A TIFF decoded by the native converter's own decoder (libtiff, in the cores' worker, its module
// loaded with the first TIFF picked): the first directory's pixels as stored, its orientation tag
// going with them to the converter's core, which fits the picture as the native converter does.
// A colour profile is not applied (the native converter applies it): its values are taken as
// sRGB. Browsers decode no TIFF, so there is no other road.
import { runCore } from './cores.js';

// { width, height, orientation, rgba }, or { refused } with the decoder's one line: a damaged
// file ('damaged TIFF (...)') or a kind the page does not decode.
export async function decodeTiff(blob) {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  const decoded = await runCore('tiff', { bytes }, { transfer: [bytes.buffer] });
  if (decoded.refused) return decoded;
  const { width, height, orientation, rgba } = decoded;
  return { width, height, orientation, rgba };
}
