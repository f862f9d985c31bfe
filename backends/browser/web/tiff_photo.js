// A TIFF decoded by the native converter's own decoder (libtiff, in the cores' worker, its module
// loaded with the first TIFF picked): the first directory's pixels as stored, its orientation tag
// going with them to the converter's core, which fits the picture as the native converter does.
// Browsers decode no TIFF, so there is no other road. A TIFF with a colour profile comes back as a
// PNG of its pixels carrying that profile, whose profile photos.js has the converter's colour
// engine apply as natively when the PNG is opaque (the browser applies it otherwise).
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

// An 8-bit PNG of the pixels, its iCCP chunk the profile: RGB where every pixel is opaque, as
// libvips reads a TIFF without alpha (the profile is applied to three bands, with no alpha to
// weigh the light by), RGBA otherwise.
async function pngWithProfile(width, height, rgba, profile) {
  let opaque = true;
  for (let k = 3; k < rgba.length && opaque; k += 4) opaque = rgba[k] === 255;
  const bands = opaque ? 3 : 4;
  const header = new Uint8Array(13);
  const view = new DataView(header.buffer);
  view.setUint32(0, width);
  view.setUint32(4, height);
  header.set([8, opaque ? 2 : 6, 0, 0, 0], 8);
  // Each row after a filter byte of 0 (none).
  const rowBytes = width * bands;
  const rows = new Uint8Array(height * (1 + rowBytes));
  for (let y = 0, from = 0; y < height; ++y) {
    let at = y * (1 + rowBytes) + 1;
    for (let x = 0; x < width; ++x, from += 4, at += bands) rows.set(rgba.subarray(from, from + bands), at);
  }
  const named = new Uint8Array([...new TextEncoder().encode('ICC'), 0, 0]);
  const compressedProfile = await zlib(profile);
  const iccp = new Uint8Array(named.length + compressedProfile.length);
  iccp.set(named);
  iccp.set(compressedProfile, named.length);
  const signature = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  return new Blob([signature, chunk('IHDR', header), chunk('iCCP', iccp), chunk('IDAT', await zlib(rows)),
    chunk('IEND', new Uint8Array(0))]);
}
