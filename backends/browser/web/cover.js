// The cover over the screen while the program shows nothing there (loading, its banner, after its
// end): what a tap will do, with the pictures that will play. It lies over the canvas, which stays
// the emulated screen exactly, and lets taps through to it.
import { PICTURE_FILE_BYTES } from './pictures.js';
import { SHOWN_BYTE } from './raw_levels.js';

const HEADER_BYTES = 32;
const PALETTE_BYTES = 768;
const WIDTH = 320;
const HEIGHT = 200;

// Draws a RAW picture's bytes on a 320 x 200 canvas as the adapter shows them (the palette's top
// 6 bits, widened again); a file cut short leaves the rest black, as the loader does. False when
// there is no picture to draw.
export function drawPicture(canvas, bytes) {
  const context = canvas.getContext('2d');
  const image = context.createImageData(WIDTH, HEIGHT);
  const rgba = image.data;
  for (let i = 0; i < rgba.length; i += 4) rgba[i + 3] = 255;
  if (!bytes || bytes.length <= HEADER_BYTES) {
    context.putImageData(image, 0, 0);
    return false;
  }
  const palette = new Uint8Array(PALETTE_BYTES);
  palette.set(bytes.subarray(HEADER_BYTES, HEADER_BYTES + PALETTE_BYTES));
  const pixels = bytes.subarray(HEADER_BYTES + PALETTE_BYTES, PICTURE_FILE_BYTES);
  for (let i = 0; i < pixels.length; ++i) {
    const colour = pixels[i] * 3;
    rgba[i * 4] = SHOWN_BYTE[palette[colour]];
    rgba[i * 4 + 1] = SHOWN_BYTE[palette[colour + 1]];
    rgba[i * 4 + 2] = SHOWN_BYTE[palette[colour + 2]];
  }
  context.putImageData(image, 0, 0);
  return true;
}

export class Cover {
  constructor(document) {
    const $ = (id) => document.getElementById(id);
    this.action = $('cover-action');
    this.note = $('cover-note');
    this.first = $('cover-first');
    this.second = $('cover-second');
    this.thenLine = $('cover-then-line');
    this.photo = $('cover-photo');
    this.photoUrl = null;
    this.shownPhoto = null;
    // A photo the browser cannot show (a TIFF, a HEIC: the page's own decoders read those) is
    // left out, not shown as a broken picture, while its pair is made.
    this.photoFailed = false;
    this.photo.addEventListener('error', () => {
      if (!this.photo.getAttribute('src')) return;
      this.photoFailed = true;
      this.photo.hidden = true;
    });
  }

  // action: what a tap will do, in words (busy: what the page is doing first); note: what went wrong with the pictures, or ''. first, second: the RAW pictures' bytes (or undefined).
  // photo: a photo (a Blob) to show in place of the first picture while the pair is made, fitted
  // as fit ('cover' or 'contain') will fit it.
  show({ action, busy = false, note = '', first, second, photo = null, fit = 'cover' }) {
    this.action.textContent = action;
    this.action.classList.toggle('busy', busy);
    this.note.textContent = note;
    this.note.hidden = !note;
    // The same photo keeps its address: shown again (the progress moving on), it is neither
    // loaded again nor cut short while it loads.
    if (photo !== this.shownPhoto) {
      if (this.photoUrl) URL.revokeObjectURL(this.photoUrl);
      this.photoUrl = photo ? URL.createObjectURL(photo) : null;
      this.shownPhoto = photo;
      this.photoFailed = false;
      if (photo) this.photo.src = this.photoUrl;
      else this.photo.removeAttribute('src');
    }
    this.photo.hidden = !photo || this.photoFailed;
    if (photo) this.photo.dataset.fit = fit;
    this.first.hidden = Boolean(photo) || !drawPicture(this.first, first);
    this.thenLine.hidden = !drawPicture(this.second, second) || Boolean(photo);
  }
}
