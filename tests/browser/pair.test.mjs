// Photos into a pair in the page, against the native converter: from two PNGs the page's pair is
// bandsweep-raw pair's bytes, with each of its options; picked photos play as that pair; a photo
// the browser cannot decode is one line, and the pictures stay as they were.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { closeSync, existsSync, ftruncateSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { deflateSync } from 'node:zlib';
import { join } from 'node:path';
import { crc32 } from 'node:zlib';
import { after, before, describe, it } from 'node:test';

import { saveJpeg, withOrientation } from '../support/jpeg_files.mjs';
import { rotation, saveHeic, withTransformations } from '../support/heif_files.mjs';
import { saveTiff } from '../support/tiff_files.mjs';
import * as harness from './harness.mjs';
import { framesDigests, limit, recordedDigests, waitForState } from './harness.mjs';

const converter = process.env.BANDSWEEP_RAW;
const fixtures = mkdtempSync(join(tmpdir(), 'bandsweep-pair-'));
let served;

// Photos of different shapes, painted by the browser and stored as PNG: two under twice the
// screen's size, two larger.
async function paintPhotos(page) {
  return page.evaluate(async () => {
    const paint = async (width, height, hue) => {
      const canvas = new OffscreenCanvas(width, height);
      const context = canvas.getContext('2d');
      const gradient = context.createLinearGradient(0, 0, width, height);
      gradient.addColorStop(0, `hsl(${hue} 80% 20%)`);
      gradient.addColorStop(1, `hsl(${hue + 120} 70% 70%)`);
      context.fillStyle = gradient;
      context.fillRect(0, 0, width, height);
      for (let k = 0; k < 12; ++k) {
        context.fillStyle = `hsl(${hue + 30 * k} 90% ${30 + 4 * k}%)`;
        context.beginPath();
        context.arc((k * 97) % width, (k * 61) % height, 10 + 3 * k, 0, 2 * Math.PI);
        context.fill();
      }
      const blob = await canvas.convertToBlob({ type: 'image/png' });
      return [...new Uint8Array(await blob.arrayBuffer())];
    };
    return [await paint(400, 300, 20), await paint(240, 360, 200), await paint(1600, 1200, 60), await paint(900, 1400, 250)];
  });
}

before(async () => {
  served = await harness.startPage(fixtures);
  const { page } = await harness.open(served, {});
  const [first, second, third, fourth] = await paintPhotos(page);
  writeFileSync(join(fixtures, 'a.png'), Buffer.from(first));
  writeFileSync(join(fixtures, 'b.png'), Buffer.from(second));
  writeFileSync(join(fixtures, 'c.png'), Buffer.from(third));
  writeFileSync(join(fixtures, 'd.png'), Buffer.from(fourth));
  writeFileSync(join(fixtures, 'scan.ppm'), Buffer.from('P6\n1 1\n255\n\0\0\0', 'latin1'));
  await page.close();
});

after(async () => {
  await served?.close();
  rmSync(fixtures, { recursive: true, force: true });
});

// The native pair of the two photos (in this order) with these options, in a folder of its own.
function nativePair(name, flags, photos = ['a.png', 'b.png']) {
  const folder = join(fixtures, name);
  execFileSync(converter, ['pair', ...photos.map((photo) => join(fixtures, photo)), '-o', folder, ...flags]);
  return folder;
}

// A PNG with these chunks (type and big-endian numbers) put after its header.
function withChunks(png, chunks) {
  const headerEnd = 8 + 25;
  const made = chunks.map(({ type, numbers }) => {
    const data = Buffer.alloc(4 * numbers.length);
    numbers.forEach((n, k) => data.writeUInt32BE(n, 4 * k));
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
  });
  return Buffer.concat([png.subarray(0, headerEnd), ...made, png.subarray(headerEnd)]);
}

describe('the page\'s pair is the native converter\'s', () => {
  const cases = [
    { name: 'defaults', options: {}, flags: [] },
    { name: 'contain, no order, dither', options: { fit: 'contain', order: 'none', dither: true }, flags: ['--fit', 'contain', '--order', 'none', '--dither'] },
    { name: 'stretch', options: { fit: 'stretch' }, flags: ['--fit', 'stretch'] },
  ];
  for (const c of cases) {
    it(`window.bandsweep.pair, ${c.name}`, limit, async () => {
      const folder = nativePair(c.name.replace(/\W+/g, '-'), c.flags);
      const { page, errors } = await harness.open(served, {});
      const made = await page.evaluate(async (options) => {
        const blob = async (name) => (await fetch(`fixtures/${name}`)).blob();
        const { pic1, pic2 } = await window.bandsweep.pair(await blob('a.png'), await blob('b.png'), options);
        return [[...pic1], [...pic2]];
      }, c.options);
      assert.deepEqual(Buffer.from(made[0]), readFileSync(join(folder, 'pic1.raw')));
      assert.deepEqual(Buffer.from(made[1]), readFileSync(join(folder, 'pic2.raw')));
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  // Gamma and chromaticities, as image editors write them beside the pixels: the native converter
  // takes the stored values as sRGB, and so does the page.
  const tagged = [
    { name: 'gAMA and cHRM of sRGB', chunks: [{ type: 'gAMA', numbers: [45455] }, { type: 'cHRM', numbers: [31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000] }] },
    { name: 'gAMA of linear light', chunks: [{ type: 'gAMA', numbers: [100000] }] },
    // Larger than twice the screen, decoded whole as the native converter decodes them.
    { name: 'gAMA, larger than twice the screen', chunks: [{ type: 'gAMA', numbers: [45455] }], photos: ['c', 'd'] },
  ];
  for (const c of tagged) {
    it(`window.bandsweep.pair, PNGs with ${c.name}`, limit, async () => {
      const label = c.name.replace(/\W+/g, '-');
      const [first, second] = c.photos ?? ['a', 'b'];
      for (const [photo, from] of [['a', first], ['b', second]]) {
        writeFileSync(join(fixtures, `${label}-${photo}.png`), withChunks(readFileSync(join(fixtures, `${from}.png`)), c.chunks));
      }
      const folder = nativePair(label, [], [`${label}-a.png`, `${label}-b.png`]);
      const { page, errors } = await harness.open(served, {});
      const made = await page.evaluate(async (names) => {
        const blob = async (name) => (await fetch(`fixtures/${name}`)).blob();
        const { pic1, pic2 } = await window.bandsweep.pair(await blob(names[0]), await blob(names[1]));
        return [[...pic1], [...pic2]];
      }, [`${label}-a.png`, `${label}-b.png`]);
      assert.deepEqual(Buffer.from(made[0]), readFileSync(join(folder, 'pic1.raw')));
      assert.deepEqual(Buffer.from(made[1]), readFileSync(join(folder, 'pic2.raw')));
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  // JPEGs, decoded in the page by the native converter's own decoder: baseline and progressive,
  // 4:2:0 and 4:4:4, stored turned or mirrored with an orientation tag, shrunk while decoding by
  // 2 (1600 x 1200) and by 8 (5280 x 3960), with a colour profile (sRGB, wide-gamut), which
  // the page applies as the native converter does. photos: [painted photo, vips jpegsave flags,
  // orientation tag, one of libvips' own profiles the photo is turned into].
  const jpegs = [
    { name: 'baseline 4:2:0 and progressive 4:4:4', photos: [['a', []], ['b', ['--interlace', '--subsample-mode', 'off']]] },
    { name: 'turned by their tags (6, 3), shrunk by 2', photos: [['c', ['--interlace'], 6], ['d', ['--subsample-mode', 'off'], 3]] },
    { name: 'with colour profiles (sRGB; wide-gamut p3, turned by its tag, 6)', photos: [['a', [], 0, 'srgb'], ['c', ['--interlace'], 6, 'p3']] },
    { name: 'mirrored and turned (7), shrunk by 8, contain', photos: [['large', [], 7], ['a', ['--interlace']]], options: { fit: 'contain' }, flags: ['--fit', 'contain'] },
  ];
  for (const c of jpegs) {
    it(`window.bandsweep.pair, JPEGs ${c.name}`, limit, async () => {
      const label = c.name.replace(/\W+/g, '-');
      const names = c.photos.map(([photo, flags, orientation, profile], k) => {
        const name = `${label}-${k}.jpg`;
        if (photo === 'large' && !existsSync(join(fixtures, 'large.v'))) {
          execFileSync('vips', ['resize', join(fixtures, 'c.png'), join(fixtures, 'large.v'), '3.3']);
        }
        let source = join(fixtures, photo === 'large' ? 'large.v' : `${photo}.png`);
        if (profile) {
          const profiled = join(fixtures, `${photo}-${profile}.v`);
          execFileSync('vips', ['icc_transform', source, profiled, profile]);
          source = profiled;
        }
        const jpeg = saveJpeg(source, join(fixtures, name), flags);
        if (orientation) writeFileSync(join(fixtures, name), withOrientation(jpeg, orientation, k ? 'II' : 'MM'));
        return name;
      });
      const folder = nativePair(label, c.flags ?? [], names);
      const { page, errors } = await harness.open(served, {});
      const made = await page.evaluate(async (files, options) => {
        const blob = async (name) => (await fetch(`fixtures/${name}`)).blob();
        const { pic1, pic2 } = await window.bandsweep.pair(await blob(files[0]), await blob(files[1]), options);
        return [[...pic1], [...pic2]];
      }, names, c.options ?? {});
      assert.deepEqual(Buffer.from(made[0]), readFileSync(join(folder, 'pic1.raw')));
      assert.deepEqual(Buffer.from(made[1]), readFileSync(join(folder, 'pic2.raw')));
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  // PNGs with a colour profile (iCCP), as libvips writes them: read as stored and the profile
  // applied as the native converter applies it, an sRGB one and a wide-gamut one (libvips' P3).
  // (With alpha, the browser still applies it.)
  it('window.bandsweep.pair, PNGs with colour profiles (sRGB; wide-gamut p3)', limit, async () => {
    const names = [['a', 'srgb'], ['c', 'p3']].map(([photo, profile]) => {
      const name = `${photo}-${profile}.png`;
      // Opaque, as RGB: the browser's PNGs are RGBA.
      const rgb = join(fixtures, `${photo}-rgb.png`);
      execFileSync('vips', ['extract_band', join(fixtures, `${photo}.png`), rgb, '0', '--n', '3']);
      execFileSync('vips', ['icc_transform', rgb, join(fixtures, name), profile]);
      return name;
    });
    const folder = nativePair('profiled-png', [], names);
    const { page, errors } = await harness.open(served, {});
    const made = await page.evaluate(async (files) => {
      const blob = async (name) => (await fetch(`fixtures/${name}`)).blob();
      const { pic1, pic2 } = await window.bandsweep.pair(await blob(files[0]), await blob(files[1]));
      return [[...pic1], [...pic2]];
    }, names);
    assert.deepEqual(Buffer.from(made[0]), readFileSync(join(folder, 'pic1.raw')));
    assert.deepEqual(Buffer.from(made[1]), readFileSync(join(folder, 'pic2.raw')));
    assert.deepEqual(errors, []);
    await page.close();
  });

  // TIFFs, decoded in the page by the native converter's own decoder (libtiff): LZW, and Deflate
  // stored turned with an orientation tag (6, kept from the JPEG it was copied from).
  it('window.bandsweep.pair, TIFFs (LZW, and Deflate turned by its tag)', limit, async () => {
    saveTiff(join(fixtures, 'a.png'), join(fixtures, 'a.tif'), 'compression=lzw');
    writeFileSync(join(fixtures, 'turned.jpg'),
      withOrientation(saveJpeg(join(fixtures, 'c.png'), join(fixtures, 'turned-plain.jpg')), 6));
    saveTiff(join(fixtures, 'turned.jpg'), join(fixtures, 'turned.tif'), 'compression=deflate');
    const folder = nativePair('tiffs', [], ['a.tif', 'turned.tif']);
    const { page, errors, requests } = await harness.open(served, {});
    // Its decoder is loaded only once a TIFF is to be decoded: a pair of PNGs leaves it.
    const tiffDecoderAsked = () => requests.some((url) => url.endsWith(harness.built('cores/bandsweep-tiff.wasm').slice(1)));
    await page.evaluate(async () => {
      const blob = async (name) => (await fetch(`fixtures/${name}`)).blob();
      await window.bandsweep.pair(await blob('a.png'), await blob('b.png'));
    });
    assert.equal(tiffDecoderAsked(), false);
    const made = await page.evaluate(async () => {
      const blob = async (name) => (await fetch(`fixtures/${name}`)).blob();
      const { pic1, pic2 } = await window.bandsweep.pair(await blob('a.tif'), await blob('turned.tif'));
      return [[...pic1], [...pic2]];
    });
    assert.deepEqual(Buffer.from(made[0]), readFileSync(join(folder, 'pic1.raw')));
    assert.deepEqual(Buffer.from(made[1]), readFileSync(join(folder, 'pic2.raw')));
    assert.equal(tiffDecoderAsked(), true);
    // Picked on the page, the photos the browser cannot draw have empty thumbnails, never the
    // broken-picture sign.
    await (await page.$('#files')).uploadFile(join(fixtures, 'a.tif'), join(fixtures, 'turned.tif'));
    await page.waitForSelector('#order li:nth-child(2)');
    await page.waitForFunction(() => [...document.querySelectorAll('#order img')]
      .every((image) => image.complete && image.naturalWidth > 0));
    assert.deepEqual(errors, []);
    await page.close();
  });

  // HEICs, as a phone's photos come, decoded in the page by the native converter's own decoder
  // (libheif with libde265), loaded only once a HEIC is picked: one with a colour profile
  // (Display P3), one turned a quarter by its file (irot).
  it('window.bandsweep.pair, HEICs (a colour profile, and turned by the file)', limit, async () => {
    execFileSync('vips', ['extract_band', join(fixtures, 'a.png'), join(fixtures, 'a-rgb.v'), '0', '--n', '3']);
    execFileSync('vips', ['icc_transform', join(fixtures, 'a-rgb.v'), join(fixtures, 'a-p3.v'), 'p3', '--input-profile', 'srgb']);
    saveHeic(join(fixtures, 'a-p3.v'), join(fixtures, 'p3.heic'));
    writeFileSync(join(fixtures, 'turned.heic'),
      withTransformations(saveHeic(join(fixtures, 'c.png'), join(fixtures, 'turned-plain.heic')), [rotation(1)]));
    const folder = nativePair('heics', [], ['p3.heic', 'turned.heic']);
    const { page, errors, requests } = await harness.open(served, {});
    const heicDecoderAsked = () => requests.some((url) => url.endsWith(harness.built('cores/bandsweep-heic.wasm').slice(1)));
    await page.evaluate(async () => {
      const blob = async (name) => (await fetch(`fixtures/${name}`)).blob();
      await window.bandsweep.pair(await blob('a.png'), await blob('b.png'));
    });
    assert.equal(heicDecoderAsked(), false);
    const made = await page.evaluate(async () => {
      const blob = async (name) => (await fetch(`fixtures/${name}`)).blob();
      const { pic1, pic2 } = await window.bandsweep.pair(await blob('p3.heic'), await blob('turned.heic'));
      return [[...pic1], [...pic2]];
    });
    assert.deepEqual(Buffer.from(made[0]), readFileSync(join(folder, 'pic1.raw')));
    assert.deepEqual(Buffer.from(made[1]), readFileSync(join(folder, 'pic2.raw')));
    assert.equal(heicDecoderAsked(), true);
    assert.deepEqual(errors, []);
    await page.close();
  });

  // A TIFF with a colour profile: its pixels come back as a PNG with the profile, which the page
  // applies as it applies a PNG's, as the native converter does: the native pair's bytes.
  it('window.bandsweep.pair, a TIFF with a colour profile (Display P3)', limit, async () => {
    // RGB, as cameras and scanners store one (the browser's PNGs are RGBA).
    execFileSync('vips', ['extract_band', join(fixtures, 'a.png'), join(fixtures, 'a-rgb.png'), '0', '--n', '3']);
    execFileSync('vips', ['icc_transform', join(fixtures, 'a-rgb.png'), `${join(fixtures, 'p3.tif')}[compression=lzw]`,
      'p3', '--input-profile', 'srgb']);
    const folder = nativePair('profiled-tiff', [], ['p3.tif', 'b.png']);
    const { page, errors } = await harness.open(served, {});
    const made = await page.evaluate(async () => {
      const blob = async (name) => (await fetch(`fixtures/${name}`)).blob();
      const { pic1, pic2 } = await window.bandsweep.pair(await blob('p3.tif'), await blob('b.png'));
      return [[...pic1], [...pic2]];
    });
    assert.deepEqual(Buffer.from(made[0]), readFileSync(join(folder, 'pic1.raw')));
    assert.deepEqual(Buffer.from(made[1]), readFileSync(join(folder, 'pic2.raw')));
    assert.deepEqual(errors, []);
    await page.close();
  });

  // A JPEG with a damaged colour profile, which the native converter replaces by its own sRGB,
  // is left to the browser's decoder, as before: it still pairs.
  it('window.bandsweep.pair, a JPEG with a damaged colour profile', limit, async () => {
    const jpeg = saveJpeg(join(fixtures, 'a.png'), join(fixtures, 'profiled-plain.jpg'));
    // A profile's block whose body is no profile.
    const block = Buffer.concat([Buffer.from('ICC_PROFILE\0\x01\x01', 'latin1'), Buffer.alloc(128)]);
    const app2 = Buffer.concat([Buffer.from([0xff, 0xe2, (block.length + 2) >> 8, (block.length + 2) & 255]), block]);
    writeFileSync(join(fixtures, 'profiled.jpg'), Buffer.concat([jpeg.subarray(0, 2), app2, jpeg.subarray(2)]));
    const { page, errors } = await harness.open(served, {});
    const sizes = await page.evaluate(async () => {
      const blob = async (name) => (await fetch(`fixtures/${name}`)).blob();
      const { pic1, pic2 } = await window.bandsweep.pair(await blob('profiled.jpg'), await blob('b.png'));
      return [pic1.length, pic2.length];
    });
    assert.deepEqual(sizes, [64800, 64800]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  // A set through the script API, with retro colours: the palette file's text as a string.
  it('window.bandsweep.set, a GIMP palette and ordered dithering', limit, async () => {
    const gimp = 'GIMP Palette\n0 0 0\n170 0 0\n0 170 170\n255 255 85\n';
    writeFileSync(join(fixtures, 'four.gpl'), gimp);
    const folder = join(fixtures, 'set');
    execFileSync(converter, ['set', join(fixtures, 'a.png'), join(fixtures, 'b.png'), join(fixtures, 'a.png'),
      '-o', folder, '--palette', join(fixtures, 'four.gpl'), '--dither=ordered']);
    const { page, errors } = await harness.open(served, {});
    const made = await page.evaluate(async (palette) => {
      const blob = async (name) => (await fetch(`fixtures/${name}`)).blob();
      const [a, b] = [await blob('a.png'), await blob('b.png')];
      return (await window.bandsweep.set([a, b, a], { palette, dither: 'ordered' })).map((raw) => [...raw]);
    }, gimp);
    assert.equal(made.length, 3);
    made.forEach((raw, k) => assert.deepEqual(Buffer.from(raw), readFileSync(join(folder, `0${k + 1}.raw`))));
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('picked photos play as that pair, in the order picked', limit, async () => {
    const folder = nativePair('picked', ['--order', 'none'], ['b.png', 'a.png']);
    const { page, errors } = await harness.open(served, { speed: 'max' });
    const input = await page.$('#files');
    await input.uploadFile(join(fixtures, 'b.png'), join(fixtures, 'a.png'));
    await page.waitForFunction(() => document.getElementById('pictures').textContent.includes('your photos'));
    await waitForState(page, 'banner');
    await page.evaluate(() => { window.bandsweepTest.frames = []; });
    await page.keyboard.press('Space');
    await waitForState(page, 'final-wait');
    assert.deepEqual(await framesDigests(page), recordedDigests(folder, []));
    assert.equal(await page.$eval('#progress', (progress) => progress.hidden), true);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('a 2 GB file that starts like a small PNG is refused by its size, unread', limit, async () => {
    // Sparse: it takes no room on the disk, and the page must not read it either.
    const huge = join(fixtures, 'huge.png');
    const file = openSync(huge, 'w');
    writeSync(file, readFileSync(join(fixtures, 'b.png')).subarray(0, 33));
    ftruncateSync(file, 2 * 2 ** 30);
    closeSync(file);
    const { page, errors } = await harness.open(served, { speed: 'max' });
    const input = await page.$('#files');
    await input.uploadFile(join(fixtures, 'a.png'), huge);
    await page.waitForSelector('#notice:not([hidden])');
    assert.equal(await page.$eval('#notice', (notice) => notice.textContent),
      'huge.png: file too large (2,048 MB; a photo of at most 64 megapixels takes at most 576 MB).');
    assert.match(await page.$eval('#pictures', (p) => p.textContent), /^Pictures from examples/);
    assert.deepEqual(errors, []);
    await page.close();
    rmSync(huge);
  });

  it('a photo the browser cannot decode is one line; nothing else changes', limit, async () => {
    const { page, errors } = await harness.open(served, { speed: 'max' });
    const input = await page.$('#files');
    await input.uploadFile(join(fixtures, 'a.png'), join(fixtures, 'scan.ppm'));
    await page.waitForSelector('#notice:not([hidden])');
    assert.equal(await page.$eval('#notice', (notice) => notice.textContent),
      'scan.ppm: this browser cannot decode PNM pictures; save it as JPEG or PNG first, or make the pair with bandsweep-raw, which reads PNM.');
    assert.match(await page.$eval('#pictures', (p) => p.textContent), /^Pictures from examples/);
    assert.equal(await harness.stateOf(page), 'banner');
    assert.deepEqual(errors, []);
    await page.close();
  });
});

// An 8-bit RGBA PNG of these pixels as they are (no browser in between to round them).
function straightPng(width, height, pixel) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 255] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const framed = Buffer.alloc(body.length + 8);
    framed.writeUInt32BE(data.length, 0);
    body.copy(framed, 4);
    framed.writeUInt32BE(crc(body), body.length + 4);
    return framed;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 6;
  const rows = Buffer.alloc(height * (width * 4 + 1));
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) Buffer.from(pixel(x, y)).copy(rows, y * (width * 4 + 1) + 1 + x * 4);
  }
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}

describe('semi-transparent photos', () => {
  it('the page\'s pair is the native converter\'s', limit, async () => {
    // Colours under every amount of transparency, fully transparent and opaque parts among them.
    writeFileSync(join(fixtures, 'glass-a.png'), straightPng(400, 300, (x, y) =>
      [(x * 7) & 255, (y * 5 + x) & 255, (x * y) & 255, x < 40 ? 0 : x > 360 ? 255 : (x + 3 * y) & 255]));
    writeFileSync(join(fixtures, 'glass-b.png'), straightPng(240, 360, (x, y) =>
      [(y * 3) & 255, 255 - (x & 255), (x * 11 + y) & 255, 1 + ((x * y) % 254)]));
    const folder = join(fixtures, 'glass');
    execFileSync(converter, ['pair', join(fixtures, 'glass-a.png'), join(fixtures, 'glass-b.png'), '-o', folder]);
    const { page, errors } = await harness.open(served, {});
    const made = await page.evaluate(async () => {
      const blob = async (name) => (await fetch(`fixtures/${name}`)).blob();
      const { pic1, pic2 } = await window.bandsweep.pair(await blob('glass-a.png'), await blob('glass-b.png'));
      return [[...pic1], [...pic2]];
    });
    assert.deepEqual(Buffer.from(made[0]), readFileSync(join(folder, 'pic1.raw')));
    assert.deepEqual(Buffer.from(made[1]), readFileSync(join(folder, 'pic2.raw')));
    assert.deepEqual(errors, []);
    await page.close();
  });
});
