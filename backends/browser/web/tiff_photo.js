// A TIFF decoded by the native converter's own decoder (libtiff, in the cores' worker, its module
// loaded with the first TIFF picked): the first directory's pixels as stored, its orientation tag
// going with them to the converter's core, which fits the picture as the native converter does.
// Browsers decode no TIFF, so there is no other road. A TIFF with a colour profile comes back as a
// PNG of its pixels carrying that profile, for the browser to decode: the browser applies a
// profile as it does a PNG's or a JPEG's, where the native converter applies it with its colour
// engine, which the page has not.
import { runCore } from './cores.js';

// { width, height, orientation, rgba }; or { orientation, profiled }, profiled a PNG file of the
// pixels as stored with the profile; or { refused } with the decoder's one line: a damaged file
// ('damaged TIFF (...)') or a kind the page does not decode.
export async function decodeTiff(blob) {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  const decoded = await runCore('tiff', { bytes }, { transfer: [bytes.buffer] });
  if (decoded.refused) return decoded;
  const { width, height, orientation, rgba, profile } = decoded;
  if (!profile) return { width, height, orientation, rgba };
  const png = await pngWithProfile(width, height, rgba, profile);
  return { orientation, profiled: new File([png], blob.name ?? 'The picture', { type: 'image/png' }) };
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function chunk(type, data) {
  const out = new Uint8Array(12 + data.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, data.length);
  out.set(new TextEncoder().encode(type), 4);
  out.set(data, 8);
  let crc = 0xffffffff;
  for (let k = 4; k < 8 + data.length; ++k) crc = CRC_TABLE[(crc ^ out[k]) & 255] ^ (crc >>> 8);
  view.setUint32(8 + data.length, (crc ^ 0xffffffff) >>> 0);
  return out;
}

async function zlib(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// An 8-bit RGBA PNG of the pixels, its iCCP chunk the profile.
async function pngWithProfile(width, height, rgba, profile) {
  const header = new Uint8Array(13);
  const view = new DataView(header.buffer);
  view.setUint32(0, width);
  view.setUint32(4, height);
  header.set([8, 6, 0, 0, 0], 8);
  // Each row after a filter byte of 0 (none).
  const rowBytes = width * 4;
  const rows = new Uint8Array(height * (1 + rowBytes));
  for (let y = 0; y < height; ++y) rows.set(rgba.subarray(y * rowBytes, (y + 1) * rowBytes), y * (1 + rowBytes) + 1);
  const named = new Uint8Array([...new TextEncoder().encode('ICC'), 0, 0]);
  const compressedProfile = await zlib(profile);
  const iccp = new Uint8Array(named.length + compressedProfile.length);
  iccp.set(named);
  iccp.set(compressedProfile, named.length);
  const signature = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  return new Blob([signature, chunk('IHDR', header), chunk('iCCP', iccp), chunk('IDAT', await zlib(rows)),
    chunk('IEND', new Uint8Array(0))]);
}
