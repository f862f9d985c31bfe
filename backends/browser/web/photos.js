// Photos into pixels for the converter: a JPEG by the native converter's own decoder
// (libjpeg-turbo, in the cores' worker), shrunk while decoding as the native converter shrinks
// it and stored as the file stores it, its orientation tag going with it, so the converter's core
// makes the native pictures from it; a TIFF likewise by libtiff (tiff_photo.js), and a HEIC by
// libheif with libde265, which browsers lack. A JPEG's colour profile is applied as the native converter applies it (lcms2, into 16-bit
// sRGB), and so is an 8-bit PNG's, read as stored (a TIFF's too, handed back as such a PNG).
// Other photos, and a JPEG the native converter turns to sRGB by other roads (CMYK, a damaged
// profile), are decoded by the browser: a JPEG shrunk while decoding but never past twice the
// size it takes on the screen, so the converter's own resampler makes the last step; other
// formats whole, as the native converter decodes them, so the same pixels make the same
// pictures. A photo larger than the native converter takes is refused from its header, before a
// byte of its pixels is read; a damaged file is called so; a format the browser cannot decode is
// named.
import { runCore } from './cores.js';
import { MOST_PIXELS, MOST_SIDE } from './photo_limits.js';
import { decodeTiff } from './tiff_photo.js';
import { SCREEN_WIDTH, SQUARE_PIXEL_HEIGHT } from './monitor.js';

// The screen fills a 4:3 monitor: in square pixels it is 320 x 240.
const SCREEN_SQUARE_ROWS = SQUARE_PIXEL_HEIGHT;
const DECODE_FACTOR = 2;

// Formats by their first bytes, to name the one the browser could not decode.
const SIGNATURES = [
  { format: 'TIFF', test: (b) => ascii(b, 0, 4) === 'II*\0' || ascii(b, 0, 4) === 'MM\0*' },
  { format: 'HEIC', test: (b) => ascii(b, 4, 8) === 'ftyp' && /^(heic|heix|hevc|hevx|heim|heis|mif1|msf1)$/.test(ascii(b, 8, 12)) },
  { format: 'AVIF', test: (b) => ascii(b, 4, 8) === 'ftyp' && /^avi[fs]$/.test(ascii(b, 8, 12)) },
  { format: 'JPEG XL', test: (b) => (b[0] === 0xff && b[1] === 0x0a) || ascii(b, 4, 8) === 'JXL ' },
  { format: 'JPEG', test: (b) => b[0] === 0xff && b[1] === 0xd8 && b[2] === 0xff },
  { format: 'PNG', test: (b) => ascii(b, 1, 4) === 'PNG' },
  { format: 'GIF', test: (b) => ascii(b, 0, 4) === 'GIF8' },
  { format: 'WebP', test: (b) => ascii(b, 0, 4) === 'RIFF' && ascii(b, 8, 12) === 'WEBP' },
  { format: 'BMP', test: (b) => ascii(b, 0, 2) === 'BM' },
  { format: 'PNM', test: (b) => /^P[1-7]\s$/.test(ascii(b, 0, 3)) },
  { format: 'Photoshop', test: (b) => ascii(b, 0, 4) === '8BPS' },
];
// What the native converter reads besides what browsers do.
const NATIVE_FORMATS = new Set(['TIFF', 'HEIC', 'AVIF', 'PNM', 'JPEG', 'PNG', 'GIF', 'WebP']);
// What every browser decodes: one of these that does not decode is damaged.
const BROWSER_FORMATS = new Set(['JPEG', 'PNG', 'GIF', 'WebP', 'BMP']);
// The most a file within the size bound can hold: every pixel at 16-bit RGBA, uncompressed, and as
// much again in metadata (colour profiles, previews, text) as the largest of them takes.
const MOST_FILE_BYTES = MOST_PIXELS * 8 + 64 * 2 ** 20;
// A JPEG's size is in its frame header, after any metadata (a camera's previews come first).
const HEADER_BYTES = 2 ** 20;

function ascii(bytes, from, to) {
  return String.fromCharCode(...bytes.subarray(from, to));
}

export class UndecodablePhoto extends Error {}

// 67108864 as 67,108,864, as the native converter writes figures.
const figure = (value) => value.toLocaleString('en-US');

// { width, height } as the file's header states it (before any orientation tag), or null when
// the header is not one read here. PNG, GIF, WebP and BMP state it at the start; a JPEG in its
// first frame header.
export function headerSize(b) {
  const view = new DataView(b.buffer, b.byteOffset, b.byteLength);
  const fits = (length) => b.length >= length;
  if (ascii(b, 1, 4) === 'PNG' && fits(24) && ascii(b, 12, 16) === 'IHDR') {
    return { width: view.getUint32(16), height: view.getUint32(20) };
  }
  if (ascii(b, 0, 4) === 'GIF8' && fits(10)) return { width: view.getUint16(6, true), height: view.getUint16(8, true) };
  if (ascii(b, 0, 2) === 'BM' && fits(26)) return { width: Math.abs(view.getInt32(18, true)), height: Math.abs(view.getInt32(22, true)) };
  if (ascii(b, 0, 4) === 'RIFF' && ascii(b, 8, 12) === 'WEBP' && fits(30)) {
    const chunk = ascii(b, 12, 16);
    const u24 = (at) => b[at] | (b[at + 1] << 8) | (b[at + 2] << 16);
    if (chunk === 'VP8X') return { width: u24(24) + 1, height: u24(27) + 1 };
    if (chunk === 'VP8L') {
      const bits = view.getUint32(21, true);
      return { width: (bits & 0x3fff) + 1, height: ((bits >> 14) & 0x3fff) + 1 };
    }
    if (chunk === 'VP8 ') return { width: view.getUint16(26, true) & 0x3fff, height: view.getUint16(28, true) & 0x3fff };
    return null;
  }
  if (b[0] === 0xff && b[1] === 0xd8) {
    // Markers one after another: a start of frame (SOF0 to SOF15 but DHT, JPG and DAC) gives the
    // size; the scan's data, or the bytes read ending, stops the search.
    let at = 2;
    while (at + 9 <= b.length && b[at] === 0xff) {
      const marker = b[at + 1];
      if (marker === 0xff) { at += 1; continue; }
      if (marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker)) {
        return { width: view.getUint16(at + 7), height: view.getUint16(at + 5) };
      }
      if (marker === 0xda || marker === 0xd9) return null;
      at += 2 + view.getUint16(at + 2);
    }
  }
  return null;
}

// Refuses a photo the native converter would refuse by its size, in its words, before it is read.
async function checkSize(blob) {
  const name = blob.name ?? 'The picture';
  if (blob.size > MOST_FILE_BYTES) {
    throw new UndecodablePhoto(`${name}: file too large (${figure(Math.ceil(blob.size / 2 ** 20))} MB; a photo of at most ${MOST_PIXELS / 2 ** 20} megapixels takes at most ${figure(MOST_FILE_BYTES / 2 ** 20)} MB).`);
  }
  const size = headerSize(new Uint8Array(await blob.slice(0, HEADER_BYTES).arrayBuffer()));
  if (!size) return;
  const { width, height } = size;
  const stated = `${width} x ${height} pixels`;
  if (width * height > MOST_PIXELS) {
    throw new UndecodablePhoto(`${name}: image too large (${stated}; at most ${MOST_PIXELS / 2 ** 20} megapixels, ${figure(MOST_PIXELS)} pixels).`);
  }
  if (width > MOST_SIDE || height > MOST_SIDE) {
    throw new UndecodablePhoto(`${name}: image too long (${stated}; at most ${figure(MOST_SIDE)} pixels a side).`);
  }
}

// Whether a PNG's chunks run whole to its end chunk: a browser shows what it has of a file cut
// short (the native converter refuses it).
async function pngComplete(blob) {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  const view = new DataView(bytes.buffer);
  let at = 8;
  while (at + 12 <= bytes.length) {
    const length = view.getUint32(at);
    if (ascii(bytes, at + 4, at + 8) === 'IEND') return true;
    at += 12 + length;
  }
  return false;
}

const damaged = (blob, format) => new UndecodablePhoto(`${blob.name ?? 'The picture'}: this ${format} file is damaged (cut short or corrupt); pick another photo, or save it again.`);

// The format a file's first bytes say it holds, or null.
export async function sniffFormat(blob) {
  const bytes = new Uint8Array(await blob.slice(0, 16).arrayBuffer());
  return SIGNATURES.find(({ test }) => test(bytes))?.format ?? null;
}

// One line for a file the browser could not decode: the format, and what to do.
export async function undecodableMessage(blob) {
  const name = blob.name ?? 'The picture';
  const format = await sniffFormat(blob);
  if (!format) return `${name}: this browser cannot read it as a picture; pick a JPEG, PNG or WebP photo.`;
  const elsewhere = NATIVE_FORMATS.has(format) ? `, or make the pair with bandsweep-raw, which reads ${format}` : '';
  return `${name}: this browser cannot decode ${format} pictures; save it as JPEG or PNG first${elsewhere}.`;
}

// The photo's size as shown, upright as its orientation tag says; the browser reads only what it
// needs for that, not the pixels.
async function shownSize(blob) {
  const url = URL.createObjectURL(blob);
  try {
    const image = new Image();
    image.src = url;
    await new Promise((resolve, reject) => {
      image.onload = resolve;
      image.onerror = () => reject(new UndecodablePhoto('cannot decode'));
    });
    return { width: image.naturalWidth, height: image.naturalHeight };
  } finally {
    URL.revokeObjectURL(url);
  }
}

// Whether the photo's stored values are to be taken as sRGB as they are: a PNG without a colour
// profile, whose gamma and chromaticities (gAMA, cHRM) the native converter does not read. The
// browser would apply them; a colour profile (iCCP) both apply. The chunks before the pixels are
// looked at, not the pixels.
async function storedValuesAreSrgb(blob) {
  if (await sniffFormat(blob) !== 'PNG') return false;
  // A profile comes before the pixels, after a few other chunks; a file of thousands is no photo's.
  for (let at = 8, chunks = 0; at + 8 <= blob.size && chunks < 1000; ++chunks) {
    const head = new DataView(await blob.slice(at, at + 8).arrayBuffer());
    const type = String.fromCharCode(head.getUint8(4), head.getUint8(5), head.getUint8(6), head.getUint8(7));
    if (type === 'iCCP') return false;
    if (type === 'IDAT' || type === 'IEND') return true;
    at += 12 + head.getUint32(0);
  }
  return true;
}

// An 8-bit RGB or palette PNG without transparency, with a colour profile (iCCP), as the native
// converter reads it: its stored values, exactly as the browser decodes them when told not to convert them, and
// the profile applied by the converter's colour engine in the cores' worker ->
// { width, height, orientation, depth, rgba } in 16-bit sRGB. Null for any other PNG, or a
// profile the engine would not take as it stands: the browser decodes those as before.
async function profiledPng(blob) {
  let header = null, profile = null, transparent = false;
  for (let at = 8, chunks = 0; at + 8 <= blob.size && chunks < 1000; ++chunks) {
    const head = new DataView(await blob.slice(at, at + 8).arrayBuffer());
    const length = head.getUint32(0);
    const type = String.fromCharCode(head.getUint8(4), head.getUint8(5), head.getUint8(6), head.getUint8(7));
    const data = () => blob.slice(at + 8, at + 8 + length);
    if (type === 'IHDR') header = new DataView(await data().arrayBuffer());
    if (type === 'tRNS') transparent = true;
    if (type === 'iCCP') profile = new Uint8Array(await data().arrayBuffer());
    if (type === 'IDAT' || type === 'IEND') break;
    at += 12 + length;
  }
  if (!header || !profile || header.byteLength < 13) return null;
  const depth = header.getUint8(8), colourType = header.getUint8(9);
  if (depth !== 8 || ![2, 3, 6].includes(colourType)) return null;
  // libvips gives an alpha band to RGBA, and to RGB or a palette with transparency. Those stay
  // with the browser for now: a 12-megapixel one came out wrong in the page once, which is not
  // understood yet (the cores give the native bytes for one with alpha).
  const bands = colourType === 6 || transparent ? 4 : 3;
  if (bands === 4) return null;
  let bitmap;
  let icc;
  try {
    // The profile's name, its end, the compression method, then the deflated profile.
    const compressed = profile.subarray(profile.indexOf(0) + 2);
    icc = new Uint8Array(await new Response(new Blob([compressed]).stream()
      .pipeThrough(new DecompressionStream('deflate'))).arrayBuffer());
    bitmap = await createImageBitmap(blob, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
  } catch {
    return null;
  }
  const { width, height } = bitmap;
  // Colour under transparency is kept only by WebGL's straight pixels.
  const rgba = straightPixels(bitmap) ?? (bands === 3 ? canvasPixels(bitmap) : null);
  bitmap.close();
  if (!rgba) return null;
  let pixels = rgba;
  if (bands === 3) {
    pixels = new Uint8Array(width * height * 3);
    for (let k = 0, j = 0; k < rgba.length; k += 4, j += 3) pixels.set(rgba.subarray(k, k + 3), j);
  }
  try {
    return await runCore('profile', { pixels, width, height, bands, profile: icc }, { transfer: [pixels.buffer] });
  } catch {
    return null;
  }
}

// The size to decode a width x height photo at for this fit: as small as it goes while still
// twice what the screen shows of it (or the photo's own size, when smaller).
export function decodeSize(width, height, fit) {
  const across = DECODE_FACTOR * SCREEN_WIDTH / width;
  const down = DECODE_FACTOR * SCREEN_SQUARE_ROWS / height;
  if (fit === 'stretch') {
    return { width: Math.min(width, Math.ceil(width * across)), height: Math.min(height, Math.ceil(height * down)) };
  }
  // cover fills the screen (the larger factor), contain shows all of the photo (the smaller).
  const scale = Math.min(1, fit === 'contain' ? Math.min(across, down) : Math.max(across, down));
  return { width: Math.max(1, Math.ceil(width * scale)), height: Math.max(1, Math.ceil(height * scale)) };
}

// A JPEG decoded as the native converter decodes it: { width, height, orientation, depth, rgba }
// (depth 3: 16-bit sRGB, its colour profile applied). Null for one the browser decodes instead:
// CMYK or a profile the native converter would replace, or the decoder's module not to be had.
async function nativeJpeg(blob, fit) {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let decoded;
  try {
    decoded = await runCore('jpeg', { bytes, fit }, { transfer: [bytes.buffer] });
  } catch {
    return null;
  }
  if (decoded?.refused) {
    if (decoded.refused.startsWith('damaged JPEG')) throw damaged(blob, 'JPEG');
    throw new UndecodablePhoto(`${blob.name ?? 'The picture'}: ${decoded.refused}.`);
  }
  return decoded;
}

// A TIFF by the native converter's decoder (tiff_photo.js), which every browser lacks.
async function tiffPhoto(blob, fit) {
  const name = blob.name ?? 'The picture';
  let decoded;
  try {
    decoded = await decodeTiff(blob);
  } catch (error) {
    throw new UndecodablePhoto(`${name}: the TIFF decoder failed (${error.message}); try again.`);
  }
  if (decoded.refused?.startsWith('damaged TIFF')) throw damaged(blob, 'TIFF');
  if (decoded.refused?.endsWith('which the page does not decode')) {
    throw new UndecodablePhoto(`${name}: ${decoded.refused}; save it as JPEG or PNG first, or make the pair with bandsweep-raw.`);
  }
  if (decoded.refused) throw new UndecodablePhoto(`${name}: ${decoded.refused}.`);
  // A colour profile: its pixels as a PNG with the profile, which the browser applies.
  if (decoded.profiled) return { ...(await decodePhoto(decoded.profiled, fit)), orientation: decoded.orientation };
  return decoded;
}

// A HEIC by the native converter's decoder (libheif with libde265, in the cores' worker, its module
// loaded with the first HEIC picked): the primary image upright, its colour profile applied as
// natively. Browsers on a desktop decode no HEIC, so there is no other road.
async function heicPhoto(blob) {
  const name = blob.name ?? 'The picture';
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let decoded;
  try {
    decoded = await runCore('heic', { bytes }, { transfer: [bytes.buffer] });
  } catch (error) {
    throw new UndecodablePhoto(`${name}: the HEIC decoder failed (${error.message}); try again.`);
  }
  if (decoded.refused?.startsWith('damaged HEIC')) throw damaged(blob, 'HEIC');
  if (decoded.refused?.endsWith('which the page does not decode')) {
    throw new UndecodablePhoto(`${name}: ${decoded.refused}; save it as JPEG or PNG first, or make the pair with bandsweep-raw.`);
  }
  if (decoded.refused) throw new UndecodablePhoto(`${name}: ${decoded.refused}.`);
  return decoded;
}

// A photo as { width, height, rgba, orientation, depth } (straight, not premultiplied, sRGB;
// stored as its orientation tag, 1 to 8, says: 1, upright, but from the native JPEG decoder;
// depth 0, 8-bit RGBA, but 3, the bytes of 16-bit RGB, from the native JPEG decoder with a
// colour profile), a JPEG shrunk while decoding.
// Throws UndecodablePhoto with one line to show when it cannot be decoded.
export async function decodePhoto(blob, fit = 'cover') {
  await checkSize(blob);
  const format = await sniffFormat(blob);
  if (format === 'JPEG') {
    const decoded = await nativeJpeg(blob, fit);
    if (decoded) return decoded;
  }
  if (format === 'TIFF') return tiffPhoto(blob, fit);
  if (format === 'HEIC') return heicPhoto(blob);
  if (format === 'PNG' && !(await pngComplete(blob))) throw damaged(blob, format);
  if (format === 'PNG') {
    const profiled = await profiledPng(blob);
    if (profiled) return profiled;
  }
  let bitmap;
  try {
    const size = await shownSize(blob);
    const wanted = decodeSize(size.width, size.height, fit);
    const shrinks = format === 'JPEG' && (wanted.width < size.width || wanted.height < size.height);
    const resize = shrinks
      ? { resizeWidth: wanted.width, resizeHeight: wanted.height, resizeQuality: 'high' } : {};
    const colours = await storedValuesAreSrgb(blob) ? { colorSpaceConversion: 'none' } : {};
    bitmap = await createImageBitmap(blob, { premultiplyAlpha: 'none', imageOrientation: 'from-image', ...colours, ...resize });
  } catch {
    if (BROWSER_FORMATS.has(format)) throw damaged(blob, format);
    throw new UndecodablePhoto(await undecodableMessage(blob));
  }
  const { width, height } = bitmap;
  const rgba = straightPixels(bitmap) ?? canvasPixels(bitmap);
  bitmap.close();
  return { width, height, rgba, orientation: 1 };
}

// The bitmap's pixels as decoded, through a WebGL texture, which keeps colour and alpha apart: a
// 2D canvas keeps colours multiplied by alpha, in 8 bits, and gives back colours rounded off
// wherever a pixel is partly transparent (the native converter reads them as stored). Null where
// WebGL is not to be had.
function straightPixels(bitmap) {
  const gl = new OffscreenCanvas(1, 1).getContext('webgl', { premultipliedAlpha: false, antialias: false });
  if (!gl) return null;
  try {
    if (Math.max(bitmap.width, bitmap.height) > gl.getParameter(gl.MAX_TEXTURE_SIZE)) return null;
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
    gl.bindFramebuffer(gl.FRAMEBUFFER, gl.createFramebuffer());
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, gl.getParameter(gl.TEXTURE_BINDING_2D), 0);
    if (gl.checkFramebufferStatus(gl.FRAMEBUFFER) !== gl.FRAMEBUFFER_COMPLETE) return null;
    const rgba = new Uint8Array(bitmap.width * bitmap.height * 4);
    gl.readPixels(0, 0, bitmap.width, bitmap.height, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
    return gl.getError() === gl.NO_ERROR ? rgba : null;
  } finally {
    gl.getExtension('WEBGL_lose_context')?.loseContext();
  }
}

function canvasPixels(bitmap) {
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext('2d', { colorSpace: 'srgb', willReadFrequently: true });
  context.drawImage(bitmap, 0, 0);
  const { data } = context.getImageData(0, 0, canvas.width, canvas.height, { colorSpace: 'srgb' });
  return new Uint8Array(data.buffer);
}
