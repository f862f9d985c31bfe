// The two picture files of a run, from a folder of the page's site or from files the visitor
// gives. The loader reads at most the first 64,800 bytes of a file, so no more is ever read: a
// file of any size, even one too large to read whole, loads as the program would load it.
import { SCREEN_BYTES } from './monitor.js';

export const PICTURE_NAMES = ['pic1.raw', 'pic2.raw'];
const HEADER_BYTES = 32;
const PALETTE_BYTES = 768;
const PIXEL_BYTES = SCREEN_BYTES;
export const PICTURE_FILE_BYTES = HEADER_BYTES + PALETTE_BYTES + PIXEL_BYTES;

// A Map from name to bytes for the pictures found in the folder (a URL of the page's origin).
export async function fetchPictures(folder) {
  const found = new Map();
  await Promise.all(PICTURE_NAMES.map(async (name) => {
    try {
      // same-origin: a redirect to another site fails rather than fetching from it.
      const response = await fetch(new URL(name, folder), { mode: 'same-origin' });
      // Read even when not found, as far as a picture goes: a body left unread is a request
      // cut off.
      const bytes = await firstBytes(response);
      if (response.ok) found.set(name, bytes);
    } catch {
      // A picture that cannot be fetched is a file that cannot be opened: the program goes on.
    }
  }));
  return found;
}

// The start of a response's body, up to a picture file's size; the rest is never fetched.
async function firstBytes(response) {
  const reader = response.body.getReader();
  const bytes = new Uint8Array(PICTURE_FILE_BYTES);
  let length = 0;
  while (length < bytes.length) {
    const { done, value } = await reader.read();
    if (done) break;
    const taken = value.subarray(0, bytes.length - length);
    bytes.set(taken, length);
    length += taken.length;
  }
  // A longer file: the rest is left unfetched.
  if (!(await reader.read()).done) reader.cancel().catch(() => {});
  return bytes.slice(0, length);
}

// The bytes the loader would read from a Blob, a File, an ArrayBuffer or a typed array.
export async function pictureBytes(source) {
  if (source instanceof Blob) {
    return new Uint8Array(await source.slice(0, PICTURE_FILE_BYTES).arrayBuffer());
  }
  if (ArrayBuffer.isView(source)) {
    return new Uint8Array(source.buffer, source.byteOffset, source.byteLength)
      .slice(0, PICTURE_FILE_BYTES);
  }
  if (source instanceof ArrayBuffer) return new Uint8Array(source.slice(0, PICTURE_FILE_BYTES));
  throw new TypeError('a picture is a Blob, an ArrayBuffer or a typed array');
}

// Files given for the pair, by name: pic1.raw and pic2.raw by their names, other names filling the
// pair in the order of their names. A Map from picture name to File.
export function pairFromFiles(files) {
  const byName = (name) => files.find((file) => file.name.toLowerCase() === name);
  const others = files.filter((file) => !PICTURE_NAMES.includes(file.name.toLowerCase()))
    .sort((a, b) => a.name.localeCompare(b.name));
  const chosen = new Map();
  for (const name of PICTURE_NAMES) {
    const file = byName(name) ?? others.shift();
    if (file) chosen.set(name, file);
  }
  return chosen;
}
