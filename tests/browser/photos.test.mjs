// Photos decoded for the converter: a JPEG by the native converter's decoder, shrunk while
// decoding as the native converter shrinks it (by 2, 4 or 8, leaving at least half of the
// shrinking to the resampler), its colour profile applied into 16-bit sRGB; where the browser
// decodes a JPEG (CMYK, a damaged profile), never past twice what the screen shows of it; a PNG
// whole; a format the browser cannot decode named in one line.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { paletteTiff } from '../support/tiff_files.mjs';
import * as harness from './harness.mjs';
import { limit } from './harness.mjs';

const fixtures = mkdtempSync(join(tmpdir(), 'bandsweep-photos-'));
let served;
let page;

before(async () => {
  served = await harness.startPage(fixtures);
  ({ page } = await harness.open(served, { speed: 'max' }));
});

after(async () => {
  await served?.close();
  rmSync(fixtures, { recursive: true, force: true });
});

// Paints a photo of this size in the page, encodes it (image/jpeg or image/png) and decodes it
// as the page does; resolves to the decoded size or the line shown.
const decode = (width, height, type, fit) => page.evaluate(async (w, h, t, f, photos) => {
  const { decodePhoto, decodeSize } = await import(photos);
  const canvas = new OffscreenCanvas(w, h);
  const context = canvas.getContext('2d');
  context.fillStyle = '#48c';
  context.fillRect(0, 0, w, h);
  context.fillStyle = '#c84';
  context.fillRect(0, 0, w / 2, h / 2);
  let blob = await canvas.convertToBlob({ type: t.split(',')[0], quality: 0.9 });
  if (t.endsWith(', no profile')) {
    // The browser writes a colour profile (APP2) into its JPEGs: taken out, as most cameras and
    // programs write none.
    const bytes = new Uint8Array(await blob.arrayBuffer());
    const parts = [bytes.subarray(0, 2)];
    let at = 2;
    while (bytes[at] === 0xff && bytes[at + 1] !== 0xda) {
      const end = at + 2 + ((bytes[at + 2] << 8) | bytes[at + 3]);
      if (bytes[at + 1] !== 0xe2) parts.push(bytes.subarray(at, end));
      at = end;
    }
    parts.push(bytes.subarray(at));
    blob = new Blob(parts, { type: 'image/jpeg' });
  }
  const { width, height, rgba, depth = 0 } = await decodePhoto(new File([blob], 'photo'), f);
  // The size the browser would decode it at.
  const browser = decodeSize(w, h, f);
  // The top left quarter is the second colour, the rest the first; 16-bit sRGB read to 8 bits.
  const wide = depth === 3;
  const values = wide ? new Uint16Array(rgba.buffer, rgba.byteOffset, rgba.length / 2) : rgba;
  const eight = (v) => (wide ? Math.round(v / 257) : v);
  const band = wide ? 3 : 4;
  return { width, height, depth, browser: [browser.width, browser.height], bytes: rgba.length,
    corner: [...values.subarray(0, 3)].map(eight), last: [...values.subarray(-band, -band + 3)].map(eight) };
}, width, height, type, fit, harness.built('photos.js'));

describe('JPEGs shrunk while decoding as the native converter shrinks them; PNGs whole', () => {
  const cases = [
    // The screen shows 320 x 240 square pixels; cover fills it, contain shows all of the photo.
    // native: by the native converter's decoder; browser: where the browser decodes a JPEG.
    { size: [1600, 1200], fit: 'cover', native: [800, 600], browser: [640, 480] },
    { size: [1600, 1200], fit: 'contain', native: [800, 600], browser: [640, 480] },
    { size: [4000, 1000], fit: 'cover', native: [2000, 500], browser: [1920, 480] },
    { size: [4000, 1000], fit: 'contain', native: [1000, 250], browser: [640, 160] },
    { size: [4000, 1000], fit: 'stretch', native: [2000, 500], browser: [640, 480] },
    { size: [1000, 4000], fit: 'cover', native: [1000, 4000], browser: [640, 2560] },
    // Smaller than twice the screen: as it is.
    { size: [500, 300], fit: 'cover', native: [500, 300], browser: [500, 300] },
  ];
  for (const c of cases) {
    for (const type of ['image/jpeg, no profile', 'image/jpeg', 'image/png']) {
      it(`${c.size.join(' x ')} ${type}, ${c.fit}`, limit, async () => {
        const got = await decode(...c.size, type, c.fit);
        // A PNG is decoded whole, as the native converter decodes it; a JPEG by the native
        // converter's decoder, with the browser's colour profile into 16-bit sRGB.
        const decoded = type === 'image/png' ? c.size : c.native;
        assert.deepEqual([got.width, got.height], decoded);
        assert.deepEqual(got.browser, c.browser);
        assert.equal(got.depth, type === 'image/jpeg' ? 3 : 0);
        assert.equal(got.bytes, decoded[0] * decoded[1] * (got.depth === 3 ? 6 : 4));
        const near = (rgb, expected) => rgb.every((v, k) => Math.abs(v - expected[k]) <= 8);
        assert.ok(near(got.corner, [0xcc, 0x88, 0x44]), `${got.corner}`);
        assert.ok(near(got.last, [0x44, 0x88, 0xcc]), `${got.last}`);
      });
    }
  }
});

describe('a format the browser cannot decode is named, with what to do', () => {
  // A TIFF of 16-bit grey (a palette TIFF's bits and photometric entries rewritten), which the
  // page's TIFF decoder leaves to the native converter.
  const sixteenBitTiff = paletteTiff(4, 4, Array(16).fill(0), [[0, 0, 0]]);
  sixteenBitTiff.writeUInt16LE(16, 42);
  sixteenBitTiff.writeUInt16LE(1, 66);
  const cases = [
    { name: 'scan16.tif', bytes: [...sixteenBitTiff], line: 'scan16.tif: a TIFF of 16-bit samples, which the page does not decode; save it as JPEG or PNG first, or make the pair with bandsweep-raw.' },
    { name: 'scan.ppm', bytes: [...Buffer.from('P6\n1 1\n255\n'), 0, 0, 0], line: 'scan.ppm: this browser cannot decode PNM pictures; save it as JPEG or PNG first, or make the pair with bandsweep-raw, which reads PNM.' },
    { name: 'IMG_0001.AVIF', bytes: [0, 0, 0, 24, ...Buffer.from('ftypavif'), 0, 0, 0, 0], line: 'IMG_0001.AVIF: this browser cannot decode AVIF pictures; save it as JPEG or PNG first, or make the pair with bandsweep-raw, which reads AVIF.' },
    { name: 'notes.txt', bytes: [...Buffer.from('not a picture')], line: 'notes.txt: this browser cannot read it as a picture; pick a JPEG, PNG or WebP photo.' },
  ];
  for (const c of cases) {
    it(c.name, limit, async () => {
      const shown = await page.evaluate(async (name, bytes, photos) => {
        const { decodePhoto, UndecodablePhoto } = await import(photos);
        try {
          await decodePhoto(new File([new Uint8Array(bytes)], name));
          return 'decoded';
        } catch (error) {
          return error instanceof UndecodablePhoto ? error.message : `${error.name}: ${error.message}`;
        }
      }, c.name, c.bytes, harness.built('photos.js'));
      assert.equal(shown, c.line);
    });
  }
});

// A PNG's first bytes stating its size: the signature and an IHDR chunk (8-bit RGBA), then
// nothing of the picture.
const pngHeader = (width, height) => {
  const bytes = Buffer.alloc(33);
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]).copy(bytes, 0);
  bytes.writeUInt32BE(13, 8);
  bytes.write('IHDR', 12, 'latin1');
  bytes.writeUInt32BE(width, 16);
  bytes.writeUInt32BE(height, 20);
  bytes[24] = 8;
  bytes[25] = 6;
  return [...bytes];
};
// A JPEG's first bytes stating its size: the start, a baseline frame header, nothing more.
const jpegHeader = (width, height) => [0xff, 0xd8, 0xff, 0xc0, 0, 17, 8, height >> 8, height & 255,
  width >> 8, width & 255, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1];

describe('a photo larger than the converter takes is refused from its header, in its words', () => {
  const cases = [
    { name: 'huge.png', bytes: pngHeader(20000, 20000), line: 'huge.png: image too large (20000 x 20000 pixels; at most 64 megapixels, 67,108,864 pixels).' },
    { name: 'huge.jpg', bytes: jpegHeader(9000, 9000), line: 'huge.jpg: image too large (9000 x 9000 pixels; at most 64 megapixels, 67,108,864 pixels).' },
    { name: 'long.png', bytes: pngHeader(70000, 10), line: 'long.png: image too long (70000 x 10 pixels; at most 65,535 pixels a side).' },
  ];
  for (const c of cases) {
    it(c.name, limit, async () => {
      const shown = await page.evaluate(async (name, bytes, photos) => {
        const { decodePhoto, UndecodablePhoto } = await import(photos);
        try {
          await decodePhoto(new File([new Uint8Array(bytes)], name));
          return 'decoded';
        } catch (error) {
          return error instanceof UndecodablePhoto ? error.message : `${error.name}: ${error.message}`;
        }
      }, c.name, c.bytes, harness.built('photos.js'));
      assert.equal(shown, c.line);
    });
  }
});

describe('a damaged photo is called damaged', () => {
  // A TIFF, which the page decodes with the native converter's decoder: a header with nothing
  // after it, and a palette TIFF cut in the middle of its pixels.
  const palette = paletteTiff(64, 48, Array.from({ length: 64 * 48 }, (_, k) => k % 256), [[0, 0, 0]]);
  for (const [name, bytes] of [['a header alone', [0x49, 0x49, 0x2a, 0, 8, 0, 0, 0, 0, 0]],
    ['cut short', [...palette.subarray(0, palette.length - 1000)]]]) {
    it(`image/tiff, ${name}`, limit, async () => {
      const shown = await page.evaluate(async (b, photos) => {
        const { decodePhoto, UndecodablePhoto } = await import(photos);
        try {
          await decodePhoto(new File([new Uint8Array(b)], 'photo'));
          return 'decoded';
        } catch (error) {
          return error instanceof UndecodablePhoto ? error.message : `${error.name}: ${error.message}`;
        }
      }, bytes, harness.built('photos.js'));
      assert.equal(shown, 'photo: this TIFF file is damaged (cut short or corrupt); pick another photo, or save it again.');
    });
  }
  // A HEIC, which the page decodes with the native converter's decoder: a file type box with
  // nothing after it.
  it('image/heic, a header alone', limit, async () => {
    const shown = await page.evaluate(async (b, photos) => {
      const { decodePhoto, UndecodablePhoto } = await import(photos);
      try {
        await decodePhoto(new File([new Uint8Array(b)], 'IMG_0001.HEIC'));
        return 'decoded';
      } catch (error) {
        return error instanceof UndecodablePhoto ? error.message : `${error.name}: ${error.message}`;
      }
    }, [0, 0, 0, 24, ...Buffer.from('ftypheic'), 0, 0, 0, 0, ...Buffer.from('mif1heic')], harness.built('photos.js'));
    assert.equal(shown, 'IMG_0001.HEIC: this HEIC file is damaged (cut short or corrupt); pick another photo, or save it again.');
  });
  // A photo painted in the page, cut short: its first half, or all but its last 20 bytes (the
  // pixels whole, the end chunk gone).
  for (const [type, cut, format] of [['image/png', 0.5, 'PNG'], ['image/png', -20, 'PNG'], ['image/jpeg', 0.5, 'JPEG']]) {
    it(`${type} cut at ${cut}`, limit, async () => {
      const shown = await page.evaluate(async (t, at, photos) => {
        const { decodePhoto, UndecodablePhoto } = await import(photos);
        const canvas = new OffscreenCanvas(300, 200);
        const context = canvas.getContext('2d');
        for (let x = 0; x < 300; x += 10) {
          context.fillStyle = `hsl(${x}, 60%, 50%)`;
          context.fillRect(x, 0, 10, 200);
        }
        const whole = await canvas.convertToBlob({ type: t });
        const end = at < 0 ? whole.size + at : Math.floor(whole.size * at);
        try {
          await decodePhoto(new File([whole.slice(0, end)], 'photo'));
          return 'decoded';
        } catch (error) {
          return error instanceof UndecodablePhoto ? error.message : `${error.name}: ${error.message}`;
        }
      }, type, cut, harness.built('photos.js'));
      assert.equal(shown, `photo: this ${format} file is damaged (cut short or corrupt); pick another photo, or save it again.`);
    });
  }
});
