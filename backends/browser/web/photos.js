// Photos into pixels for the converter: decoded by the browser, already shrunk while decoding but
// never past twice the size they take on the screen, so the converter's own resampler makes the
// last step, as the native converter's does. A format the browser cannot decode is named.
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

function ascii(bytes, from, to) {
  return String.fromCharCode(...bytes.subarray(from, to));
}

export class UndecodablePhoto extends Error {}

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

// A photo as { width, height, rgba } (straight, not premultiplied, sRGB), shrunk while decoding.
// Throws UndecodablePhoto with one line to show when the browser cannot decode it.
export async function decodePhoto(blob, fit = 'cover') {
  let bitmap;
  try {
    const size = await shownSize(blob);
    const wanted = decodeSize(size.width, size.height, fit);
    const resize = wanted.width < size.width || wanted.height < size.height
      ? { resizeWidth: wanted.width, resizeHeight: wanted.height, resizeQuality: 'high' } : {};
    bitmap = await createImageBitmap(blob, { premultiplyAlpha: 'none', imageOrientation: 'from-image', ...resize });
  } catch {
    throw new UndecodablePhoto(await undecodableMessage(blob));
  }
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext('2d', { colorSpace: 'srgb', willReadFrequently: true });
  context.drawImage(bitmap, 0, 0);
  bitmap.close();
  const { data } = context.getImageData(0, 0, canvas.width, canvas.height, { colorSpace: 'srgb' });
  return { width: canvas.width, height: canvas.height, rgba: new Uint8Array(data.buffer) };
}
