// The graphics screen on a canvas, as the window shows it: 4:3 as a VGA monitor shows its 320 x 200
// pixels, letterboxed in black, enlarged by whole pixels first and only that smoothed to the final
// size, so it is sharp at any size with no uneven pixels; or with the CRT look (crt.js).
import { CrtLook } from './crt.js';
import { pictureBox } from './monitor.js';

export const LOOKS = ['sharp', 'crt'];  // the default first

export class Screen {
  constructor(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d');
    this.pixels = document.createElement('canvas');
    this.pixelsContext = this.pixels.getContext('2d');
    this.enlarged = document.createElement('canvas');
    this.enlargedContext = this.enlarged.getContext('2d');
    this.image = null;
    this.look = LOOKS[0];
    this.crt = null;
    new ResizeObserver(() => this.compose()).observe(canvas.parentElement);
  }

  // How the screen is drawn: one of LOOKS.
  setLook(look) {
    this.look = look;
    if (look === 'crt') this.crt ??= new CrtLook();
    this.compose();
  }

  // Nothing on the screen (text mode): all black.
  clear() {
    this.image = null;
    this.compose();
  }

  // Shows the screen's pixels, width x height, red, green, blue and alpha bytes each.
  draw(rgba, width, height) {
    if (!this.image || this.image.width !== width || this.image.height !== height) {
      this.image = new ImageData(width, height);
      this.pixels.width = width;
      this.pixels.height = height;
    }
    this.image.data.set(rgba);
    this.pixelsContext.putImageData(this.image, 0, 0);
    this.compose();
  }

  // The largest 4:3 box in the canvas's frame: its size in CSS pixels and in device pixels.
  #pictureSize() {
    const frame = this.canvas.parentElement;
    const ratio = window.devicePixelRatio || 1;
    const { width, height } = pictureBox(frame.clientWidth, frame.clientHeight);
    const device = [Math.max(1, Math.round(width * ratio)), Math.max(1, Math.round(height * ratio))];
    return { css: [width, height], device };
  }

  compose() {
    const { css, device } = this.#pictureSize();
    const [width, height] = device;
    if (this.canvas.width !== width || this.canvas.height !== height) {
      this.canvas.width = width;
      this.canvas.height = height;
    }
    this.canvas.style.width = `${css[0]}px`;
    this.canvas.style.height = `${css[1]}px`;
    if (!this.image) {
      this.context.fillStyle = '#000';
      this.context.fillRect(0, 0, width, height);
      return;
    }
    if (this.look === 'crt') {
      const { data } = this.image;
      const rgba = new Uint8Array(data.buffer, data.byteOffset, data.length);
      this.crt.drawOn(this.context, rgba, width, height);
      this.canvas.dataset.drawn = this.crt.kind;
      return;
    }
    // Whole pixels, at least as large as the picture, so the smoothing only ever shrinks and
    // blends at most one device pixel at each edge of a screen pixel.
    const enlargedWidth = this.image.width * Math.max(1, Math.ceil(width / this.image.width));
    const enlargedHeight = this.image.height * Math.max(1, Math.ceil(height / this.image.height));
    if (this.enlarged.width !== enlargedWidth || this.enlarged.height !== enlargedHeight) {
      this.enlarged.width = enlargedWidth;
      this.enlarged.height = enlargedHeight;
    }
    this.enlargedContext.imageSmoothingEnabled = false;
    this.enlargedContext.drawImage(this.pixels, 0, 0, enlargedWidth, enlargedHeight);
    this.context.imageSmoothingEnabled = true;
    this.context.imageSmoothingQuality = 'high';
    this.context.drawImage(this.enlarged, 0, 0, width, height);
  }
}
