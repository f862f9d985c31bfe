// The page's cores under Node.js's own WASI give the native tools' bytes: the converter's pair
// and to-raw against bandsweep-raw on PNG files of the same pixels, the GIF and WebP encoders
// against the native encoders (cores_reference) on the same screens, the final PNG against
// bandsweep-record, and the recorder's options as a script gives them.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { WASI } from 'node:wasi';
import { deflateSync, inflateSync } from 'node:zlib';

import { saveJpeg, withOrientation } from '../support/jpeg_files.mjs';
import { mirror, rotation, saveHeic, withTransformations } from '../support/heif_files.mjs';
import { paletteTiff, saveTiff } from '../support/tiff_files.mjs';

const site = process.env.BANDSWEEP_SITE;
// The site's files carry their contents' hashes in their names: the build's map beside the site
// gives them by their source names.
const namesFile = join(site ?? '', '..', 'site-names.json');
const names = site && existsSync(namesFile) ? JSON.parse(readFileSync(namesFile, 'utf8')) : {};
const builtFile = (name) => join(site, names[name] ?? name);
if (!site || !existsSync(builtFile('cores/bandsweep-raw.wasm')) ||
    !existsSync(builtFile('cores/bandsweep-record.wasm')) ||
    !existsSync(builtFile('cores/bandsweep-jpeg.wasm')) ||
    !existsSync(builtFile('cores/bandsweep-tiff.wasm')) ||
    !existsSync(builtFile('cores/bandsweep-heic.wasm'))) {
  console.log(`skipped: the page's cores are not built in ${site}/cores (scripts/web --build-only)`);
  process.exit(77);
}
const { Cores } = await import(builtFile('cores/cores.mjs'));
const load = (name) => Cores.load(readFileSync(builtFile(`cores/${name}`)), {
  wasi: new WASI({ version: 'preview1', returnOnExit: true }),
});
const converter = await load('bandsweep-raw.wasm');
const recorder = await load('bandsweep-record.wasm');
const jpegDecoder = await load('bandsweep-jpeg.wasm');
const tiffDecoder = await load('bandsweep-tiff.wasm');
const heicDecoder = await load('bandsweep-heic.wasm');

const work = mkdtempSync(join(tmpdir(), 'bandsweep-cores-'));
after(() => rmSync(work, { recursive: true, force: true }));

// A picture with what photographs have: gradients, hard edges, noise; and, when asked, transparent
// and half-transparent parts.
function paint(width, height, seed, alpha) {
  const rgba = new Uint8Array(width * height * 4);
  let state = seed;
  const noise = () => (state = (state * 1103515245 + 12345) >>> 0) >>> 27;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const p = (y * width + x) * 4;
      rgba[p] = (x * 255 / (width - 1)) | 0;
      rgba[p + 1] = ((y * 255 / (height - 1)) + noise()) & 255;
      rgba[p + 2] = (((x >> 3) + (y >> 2)) % 2) * 180 + noise();
      rgba[p + 3] = alpha ? (x < width / 5 ? 0 : 60 + (y % 3) * 90) : 255;
    }
  }
  return { width, height, rgba };
}

// The picture as an 8-bit RGBA PNG, for the native tool.
function png(picture) {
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
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, 'latin1');
    Buffer.from(data).copy(out, 8);
    out.writeUInt32BE(crc(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(picture.width, 0);
  header.writeUInt32BE(picture.height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const rows = Buffer.alloc(picture.height * (1 + picture.width * 4));
  for (let y = 0; y < picture.height; ++y) {
    rows.set(picture.rgba.subarray(y * picture.width * 4, (y + 1) * picture.width * 4),
      y * (1 + picture.width * 4) + 1);
  }
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header), chunk('IDAT', deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}

function nativeRaw(...words) {
  execFileSync(process.env.BANDSWEEP_RAW, words, { stdio: ['ignore', 'ignore', 'inherit'] });
}

// Shrunk by a box and a filter (1300 x 810), and enlarged with transparent parts (150 x 90).
const photo = paint(1300, 810, 7, false);
const small = paint(150, 90, 11, true);
writeFileSync(join(work, 'photo.png'), png(photo));
writeFileSync(join(work, 'small.png'), png(small));

for (const [fit, order, dither] of [['cover', 'luma', false], ['contain', 'none', false],
  ['stretch', 'luma', true]]) {
  test(`pair, --fit ${fit} --order ${order}${dither ? ' --dither' : ''}: the native pair's bytes`,
    () => {
      const out = join(work, `pair-${fit}`);
      nativeRaw('pair', join(work, 'photo.png'), join(work, 'small.png'), '--fit', fit,
        '--order', order, ...(dither ? ['--dither'] : []), '-o', out);
      const [first, second] = converter.pair(photo, small, { fit, order, dither });
      assert.deepEqual(first, new Uint8Array(readFileSync(join(out, 'pic1.raw'))));
      assert.deepEqual(second, new Uint8Array(readFileSync(join(out, 'pic2.raw'))));
    });
}

// Retro colours and sets through the same core: the native set's bytes, with a palette made for the
// pictures, the PC's default colours, or a palette file.
const gimp = 'GIMP Palette\nName: Four\n0 0 0 Black\n200 40 40\n40 200 90\n250 250 250\n';
writeFileSync(join(work, 'four.gpl'), gimp);
for (const [name, flags, options] of [
  ['three photos', [], {}],
  ['vga, ordered', ['--palette', 'vga', '--dither=ordered'], { palette: 'vga', dither: 'ordered' }],
  ['a GIMP palette, diffusion', ['--palette', join(work, 'four.gpl'), '--dither'],
    { palette: new TextEncoder().encode(gimp), dither: true }],
]) {
  test(`set, ${name}: the native set's bytes`, () => {
    const out = join(work, `set-${name.replace(/\W+/g, '-')}`);
    const third = paint(400, 300, 23, false);
    writeFileSync(join(work, 'third.png'), png(third));
    nativeRaw('set', join(work, 'photo.png'), join(work, 'small.png'), join(work, 'third.png'),
      ...flags, '-o', out);
    const made = converter.set([photo, small, third], options);
    assert.equal(made.length, 3);
    made.forEach((raw, k) =>
      assert.deepEqual(raw, new Uint8Array(readFileSync(join(out, `0${k + 1}.raw`)))));
  });
}

// A JPEG of the picture, made by libvips' own saver: flags as vips jpegsave takes them; with a
// colour profile when one of libvips' own is named ('srgb', or 'p3', wide-gamut), the picture
// turned into it first, as a phone's camera or an editor saves a photo.
function jpeg(picture, name, flags, profile = null) {
  let source = join(work, `${name}.png`);
  writeFileSync(source, png(picture));
  if (profile) {
    const profiled = join(work, `${name}-${profile}.v`);
    execFileSync('vips', ['icc_transform', source, profiled, profile]);
    source = profiled;
  }
  return saveJpeg(source, join(work, `${name}.jpg`), flags);
}

// The JPEG decoder's pixels through the converter's core give bandsweep-raw pair's bytes from the
// same files: shrunk while decoding by 1, 2 or 4 as the fit allows, baseline and progressive, 4:2:0
// and 4:4:4, grey, stored turned or mirrored with an orientation tag, and with a colour profile
// (an sRGB one, a wide-gamut one), which the decoder applies as libvips does.
const jpegPhotos = {
  small: paint(1300, 810, 3, false),
  half: paint(2600, 1620, 5, false),
  quarter: paint(3300, 5200, 9, false),
};
for (const c of [
  { name: 'baseline 4:2:0 against progressive 4:4:4', fit: 'cover',
    first: ['small', ['--subsample-mode', 'on']], second: ['half', ['--interlace', '--subsample-mode', 'off']] },
  { name: 'shrunk by 4, turned by its tag (6, big-endian)', fit: 'cover', orientation: [6, 'MM'],
    first: ['quarter', []], second: ['small', ['--interlace']] },
  { name: 'mirrored and turned (5, 7), contain', fit: 'contain', orientation: [5, 'II'], secondOrientation: 7,
    first: ['half', ['--subsample-mode', 'off']], second: ['small', []] },
  { name: 'a half turn (3), grey, stretch', fit: 'stretch', orientation: [3, 'II'],
    first: ['half', ['--interlace']], second: ['small', []], grey: true },
  { name: 'an sRGB profile against a wide-gamut one (p3), shrunk by 2', fit: 'cover',
    first: ['small', [], 'srgb'], second: ['half', ['--interlace'], 'p3'] },
  { name: 'a wide-gamut profile turned by its tag (6), contain', fit: 'contain', orientation: [6, 'II'],
    first: ['quarter', ['--subsample-mode', 'off'], 'p3'], second: ['small', []] },
]) {
  test(`a pair of JPEGs, ${c.name}: the native pair's bytes`, () => {
    const label = c.name.replace(/\W+/g, '-');
    const files = [c.first, c.second].map(([photo, flags, profile], k) => {
      let file = jpeg(jpegPhotos[photo], `${label}-${k}-plain`, flags, profile);
      if (c.grey && k === 1) {
        const colour = join(work, `${label}-${k}-plain.jpg`);
        const grey = join(work, `${label}-${k}-grey.jpg`);
        execFileSync('vips', ['colourspace', colour, `${grey}[Q=85]`, 'b-w']);
        file = readFileSync(grey);
      }
      const orientation = k === 0 ? c.orientation : c.secondOrientation && [c.secondOrientation, 'MM'];
      if (orientation) file = withOrientation(file, ...orientation);
      const path = join(work, `${label}-${k}.jpg`);
      writeFileSync(path, file);
      return path;
    });
    const out = join(work, `jpeg-${label}`);
    nativeRaw('pair', ...files, '--fit', c.fit, '-o', out);
    const decoded = files.map((file) => jpegDecoder.decodeJpeg(readFileSync(file), { fit: c.fit }));
    if (c.orientation) assert.equal(decoded[0].orientation, c.orientation[0]);
    // A profiled JPEG comes in 16-bit sRGB, the others in 8 bits.
    assert.deepEqual(decoded.map((d) => d.depth), [c.first[2] ? 3 : 0, c.second[2] ? 3 : 0]);
    const [first, second] = converter.pair(decoded[0], decoded[1], { fit: c.fit });
    assert.deepEqual(first, new Uint8Array(readFileSync(join(out, 'pic1.raw'))));
    assert.deepEqual(second, new Uint8Array(readFileSync(join(out, 'pic2.raw'))));
  });
}

// A PNG with a colour profile (iCCP), as libvips writes one: its stored 8-bit pixels and its
// profile through the JPEG decoder's colour engine, then the converter's core, give bandsweep-raw
// pair's bytes from the same files; with alpha too, which libvips keeps beside the profile.
for (const c of [
  { name: 'sRGB and wide-gamut (p3)', profiles: ['srgb', 'p3'], alpha: false, fit: 'cover' },
  { name: 'wide-gamut (p3) with alpha, contain', profiles: ['p3', 'p3'], alpha: true, fit: 'contain' },
]) {
  test(`a pair of PNGs with colour profiles, ${c.name}: the native pair's bytes`, () => {
    const label = c.name.replace(/\W+/g, '-');
    const pictures = c.profiles.map((profile, k) => {
      const plain = join(work, `png-${label}-${k}-plain.png`);
      const file = join(work, `png-${label}-${k}.png`);
      writeFileSync(plain, png(paint(k ? 700 : 1210, k ? 530 : 610, 31 + k, c.alpha)));
      // Without alpha, an RGB PNG (the painted one is always RGBA).
      const source = c.alpha ? plain : `${plain}.rgb.png`;
      if (!c.alpha) execFileSync('vips', ['extract_band', plain, source, '0', '--n', '3']);
      execFileSync('vips', ['icc_transform', source, file, profile]);
      const bytes = readFileSync(file);
      const iccp = bytes.indexOf('iCCP');
      const length = bytes.readUInt32BE(iccp - 4);
      const chunk = bytes.subarray(iccp + 4, iccp + 4 + length);
      const icc = inflateSync(chunk.subarray(chunk.indexOf(0) + 2));
      const raw = join(work, `png-${label}-${k}.raw`);
      execFileSync('vips', ['rawsave', file, raw]);
      const [width, height, bands] = ['width', 'height', 'bands'].map((field) =>
        Number(execFileSync('vipsheader', ['-f', field, file]).toString()));
      return { file, picture: jpegDecoder.applyProfile(readFileSync(raw), width, height, bands, icc) };
    });
    assert.deepEqual(pictures.map(({ picture }) => picture.depth), c.alpha ? [4, 4] : [3, 3]);
    const out = join(work, `png-${label}`);
    nativeRaw('pair', ...pictures.map(({ file }) => file), '--fit', c.fit, '-o', out);
    const [first, second] = converter.pair(pictures[0].picture, pictures[1].picture, { fit: c.fit });
    assert.deepEqual(first, new Uint8Array(readFileSync(join(out, 'pic1.raw'))));
    assert.deepEqual(second, new Uint8Array(readFileSync(join(out, 'pic2.raw'))));
  });
}

// The page loads the modules with the wrapper's own few WASI calls, not Node.js's: a module that
// asks for one more (as a library linked in may) would not load there.
test("the modules load with the wrapper's own WASI, as in the page", async () => {
  const own = (name) => Cores.load(readFileSync(builtFile(`cores/${name}`)));
  await own('bandsweep-raw.wasm');
  await own('bandsweep-record.wasm');
  const decoder = await own('bandsweep-jpeg.wasm');
  const decoded = decoder.decodeJpeg(jpeg(jpegPhotos.small, 'own-wasi', [], 'p3'));
  assert.equal(decoded.depth, 3);
  const source = join(work, 'own-wasi.png');
  writeFileSync(source, png(paint(64, 48, 5, false)));
  const heic = (await own('bandsweep-heic.wasm')).decodeHeic(saveHeic(source, join(work, 'own-wasi.heic')));
  assert.deepEqual([heic.width, heic.height], [64, 48]);
});

test('JPEGs the decoder leaves to another (a damaged colour profile) or refuses as the tool does', async () => {
  const plain = jpeg(jpegPhotos.small, 'refusals', []);
  // An ICC block that is no profile, which libvips replaces by its own: decoded elsewhere.
  const profile = Buffer.concat([Buffer.from('ICC_PROFILE\0\x01\x01', 'latin1'), Buffer.alloc(128)]);
  const app2 = Buffer.concat([Buffer.from([0xff, 0xe2, (profile.length + 2) >> 8, (profile.length + 2) & 255]), profile]);
  assert.equal(jpegDecoder.decodeJpeg(Buffer.concat([plain.subarray(0, 2), app2, plain.subarray(2)])), null);
  // A few hundred scans that hold nothing: too costly, in the tool's words.
  const scan = Buffer.from([0xff, 0xda, 0, 8, 1, 1, 0, 0, 0x3f, 0]);
  const scans = Buffer.concat([plain.subarray(0, plain.length - 2), ...Array(150).fill(scan), Buffer.from([0xff, 0xd9])]);
  assert.throws(() => jpegDecoder.decodeJpeg(scans),
    (error) => error.refused && /JPEG of more than 100 scans, too costly to decode/.test(error.message));
  // Cut short: the tool refuses it; libjpeg stops the decoder's call (it has no way back here),
  // with its reason kept.
  const fresh = await load('bandsweep-jpeg.wasm');
  assert.throws(() => fresh.decodeJpeg(plain.subarray(0, plain.length >> 1)),
    (error) => /^damaged JPEG \(.*premature end/i.test(error.message));
  assert.ok(fresh.broken);
});

// TIFFs, as libvips writes them (and palette TIFFs, which it reads but does not write), decoded
// by the TIFF decoder and paired by the converter's core: bandsweep-raw pair's bytes from the same
// files. Each maker writes the file at path and returns nothing.
const tiffMakers = {
  // vips copy of a PNG of the picture, with tiffsave's options.
  saved: (picture, options) => (path) => {
    const source = `${path}.png`;
    writeFileSync(source, png(picture));
    saveTiff(source, path, options);
  },
  // The picture in grey (b-w keeps its alpha).
  grey: (picture, options) => (path) => {
    const source = `${path}.png`;
    writeFileSync(source, png(picture));
    execFileSync('vips', ['colourspace', source, `${path}[${options}]`, 'b-w']);
  },
  // The picture in grey of fewer bits (options' bitdepth), which takes no alpha: flattened first.
  fewBits: (picture, options) => (path) => {
    writeFileSync(`${path}.png`, png(picture));
    execFileSync('vips', ['flatten', `${path}.png`, `${path}.v`]);
    execFileSync('vips', ['colourspace', `${path}.v`, `${path}[${options}]`, 'b-w']);
  },
  // A JPEG of the picture with an orientation tag, copied to a TIFF, which keeps the tag.
  turned: (picture, orientation, options) => (path) => {
    writeFileSync(`${path}.jpg`, withOrientation(jpeg(picture, `${path.split('/').pop()}-j`, []), orientation));
    saveTiff(`${path}.jpg`, path, options);
  },
  // Indices of `bits` bits in a pattern with noise, over colours in 16 bits or 8 (old palettes).
  palette: (width, height, bits, wide) => (path) => {
    const colours = Array.from({ length: 1 << bits }, (_, k) =>
      [k * 37 % 256, 255 - k * 11 % 256, k * 101 % 256].map((v) => (wide ? v * 257 : v)));
    const indices = Array.from({ length: width * height }, (_, k) =>
      ((k % width >> 4) + (Math.floor(k / width) >> 3) * 3 + (k * 7919 % 5)) % (1 << bits));
    writeFileSync(path, paletteTiff(width, height, indices, colours, bits));
  },
};
const tiffPhoto = paint(1300, 810, 13, false);
const tiffSmall = paint(150, 90, 17, true);
for (const c of [
  { name: 'LZW RGB against Deflate RGBA', fit: 'cover',
    files: [tiffMakers.saved(tiffPhoto, 'compression=lzw'), tiffMakers.saved(tiffSmall, 'compression=deflate')] },
  { name: 'uncompressed against tiled Deflate with a predictor, contain', fit: 'contain',
    files: [tiffMakers.saved(tiffSmall, 'compression=none'),
      tiffMakers.saved(tiffPhoto, 'compression=deflate,predictor=horizontal,tile,tile-width=128,tile-height=64')] },
  { name: 'grey against grey with alpha, stretch', fit: 'stretch',
    files: [tiffMakers.grey(tiffPhoto, 'compression=lzw'), tiffMakers.grey(tiffSmall, 'compression=packbits')] },
  { name: 'a 1-bit CCITT group 4 scan stored white at 0 against 4-bit grey, contain', fit: 'contain',
    files: [tiffMakers.fewBits(tiffPhoto, 'compression=ccittfax4,bitdepth=1,miniswhite'), tiffMakers.fewBits(paint(400, 300, 19, false), 'compression=packbits,bitdepth=4')] },
  { name: 'an 8-bit palette against a 4-bit one of old 8-bit colours', fit: 'cover',
    files: [tiffMakers.palette(700, 500, 8, true), tiffMakers.palette(301, 199, 4, false)] },
  { name: 'turned by its tag (6) against a half turn (3)', fit: 'cover', orientations: [6, 3],
    files: [tiffMakers.turned(tiffPhoto, 6, 'compression=deflate'), tiffMakers.turned(tiffSmall, 3, 'compression=lzw')] },
]) {
  test(`a pair of TIFFs, ${c.name}: the native pair's bytes`, () => {
    const label = c.name.replace(/\W+/g, '-');
    const files = c.files.map((make, k) => {
      const path = join(work, `${label}-${k}.tif`);
      make(path);
      return path;
    });
    const out = join(work, `tiff-${label}`);
    nativeRaw('pair', ...files, '--fit', c.fit, '-o', out);
    const decoded = files.map((file) => tiffDecoder.decodeTiff(readFileSync(file)));
    if (c.orientations) assert.deepEqual(decoded.map((d) => d.orientation), c.orientations);
    const [first, second] = converter.pair(decoded[0], decoded[1], { fit: c.fit });
    assert.deepEqual(first, new Uint8Array(readFileSync(join(out, 'pic1.raw'))));
    assert.deepEqual(second, new Uint8Array(readFileSync(join(out, 'pic2.raw'))));
  });
}

test('TIFFs the decoder refuses, in one line each', () => {
  const source = join(work, 'tiff-refusals.png');
  writeFileSync(source, png(tiffSmall));
  const lzw = saveTiff(source, join(work, 'tiff-refusals.tif'), 'compression=lzw');
  const wide = join(work, 'tiff-refusals-16.tif');
  execFileSync('vips', ['cast', source, wide, 'ushort']);
  // A palette TIFF's header stating 9000 x 8000 pixels (its width and height entries rewritten).
  const huge = paletteTiff(1, 1, [0], [[0, 0, 0]]);
  huge.writeUInt32LE(9000, 18);
  huge.writeUInt32LE(8000, 30);
  for (const [name, bytes, message] of [
    ['cut short', lzw.subarray(0, lzw.length >> 1), /^damaged TIFF \(/],
    ['not a TIFF', Buffer.from('II*\0 nothing more'), /^damaged TIFF \(/],
    ['16-bit samples', readFileSync(wide), /^a TIFF of 16-bit samples, which the page does not decode$/],
    ['too large, in the tool\'s words', huge, /^image too large \(9000 x 8000 pixels; at most 64 megapixels, 67,108,864 pixels\)$/],
    ['JPEG inside', saveTiff(source, join(work, 'tiff-refusals-jpeg.tif'), 'compression=jpeg'),
      /^a TIFF compressed as JPEG, which the page does not decode$/],
  ]) {
    assert.throws(() => tiffDecoder.decodeTiff(bytes), (error) => error.refused && message.test(error.message), name);
  }
});

// HEICs as libvips writes them (with libheif's HEVC encoder), turned and mirrored as a camera
// marks them, decoded by the HEIC decoder and paired by the converter's core: bandsweep-raw pair's
// bytes from the same files. Each maker writes the file at path and returns nothing.
const heicMakers = {
  // A PNG of the picture saved as a HEIC (RGB where every pixel is opaque, RGBA otherwise),
  // through a colour profile first when one is named.
  saved: (picture, { profile, options } = {}) => (path) => {
    writeFileSync(`${path}.png`, png(picture));
    const opaque = picture.rgba.every((v, k) => k % 4 !== 3 || v === 255);
    let source = `${path}.png`;
    if (opaque) execFileSync('vips', ['extract_band', source, (source = `${path}.rgb.v`), '0', '--n', '3']);
    if (profile) execFileSync('vips', ['icc_transform', source, (source = `${path}.icc.v`), profile]);
    saveHeic(source, path, options);
  },
  // The same, with transformations added to its primary image.
  transformed: (picture, properties) => (path) => {
    heicMakers.saved(picture)(`${path}.plain.heic`);
    writeFileSync(path, withTransformations(readFileSync(`${path}.plain.heic`), properties));
  },
};
const heicPhoto = paint(1300, 810, 23, false);
const heicSmall = paint(150, 90, 29, true);
for (const c of [
  { name: 'RGB against RGBA, cover', fit: 'cover', depths: [0, 0],
    files: [heicMakers.saved(heicPhoto, { options: 'Q=70' }), heicMakers.saved(heicSmall)] },
  { name: 'a wide-gamut profile (p3) against RGBA with one, contain', fit: 'contain', depths: [3, 4],
    files: [heicMakers.saved(heicPhoto, { profile: 'p3' }), heicMakers.saved(heicSmall, { profile: 'p3' })] },
  { name: 'a quarter turn against a half turn mirrored, stretch', fit: 'stretch', depths: [0, 0],
    files: [heicMakers.transformed(heicPhoto, [rotation(1)]), heicMakers.transformed(paint(400, 300, 31, false), [rotation(2), mirror(1)])] },
]) {
  test(`a pair of HEICs, ${c.name}: the native pair's bytes`, () => {
    const label = c.name.replace(/\W+/g, '-');
    const files = c.files.map((make, k) => {
      const path = join(work, `${label}-${k}.heic`);
      make(path);
      return path;
    });
    const out = join(work, `heic-${label}`);
    nativeRaw('pair', ...files, '--fit', c.fit, '-o', out);
    const decoded = files.map((file) => heicDecoder.decodeHeic(readFileSync(file)));
    assert.deepEqual(decoded.map((d) => d.depth), c.depths);
    const [first, second] = converter.pair(decoded[0], decoded[1], { fit: c.fit });
    assert.deepEqual(first, new Uint8Array(readFileSync(join(out, 'pic1.raw'))));
    assert.deepEqual(second, new Uint8Array(readFileSync(join(out, 'pic2.raw'))));
  });
}

test('HEICs the decoder refuses, in one line each, and goes on decoding after', () => {
  const source = join(work, 'heic-refusals.png');
  writeFileSync(source, png(paint(300, 200, 37, false)));
  const whole = saveHeic(source, join(work, 'heic-refusals.heic'));
  const deep = join(work, 'heic-refusals-12.heic');
  execFileSync('vips', ['cast', source, join(work, 'heic-refusals-16.v'), 'ushort']);
  saveHeic(join(work, 'heic-refusals-16.v'), deep, 'bitdepth=12');
  for (const [name, bytes, message] of [
    ['cut short', whole.subarray(0, whole.length >> 1), /^damaged HEIC \(/],
    ['a header alone', whole.subarray(0, 32), /^damaged HEIC \(/],
    ['12-bit samples', readFileSync(deep), /^a HEIC of 12-bit samples, which the page does not decode$/],
  ]) {
    assert.throws(() => heicDecoder.decodeHeic(bytes), (error) => error.refused && message.test(error.message), name);
  }
  assert.deepEqual(heicDecoder.decodeHeic(whole).width, 300);
});

test('to-raw of one picture: the native picture\'s bytes', () => {
  const out = join(work, 'one.raw');
  nativeRaw('to-raw', join(work, 'photo.png'), out, '--fit', 'contain');
  assert.deepEqual(converter.picture(photo, { fit: 'contain' }),
    new Uint8Array(readFileSync(out)));
});

test('bad input: a refusal with the tool\'s words, not a crash', () => {
  assert.throws(() => converter.picture({ width: 0, height: 0, rgba: new Uint8Array(0) }),
    (error) => error.refused && /empty picture/.test(error.message));
  assert.throws(() => converter.picture(photo, { palette: 'GIMP Palette\n1 2\n' }),
    (error) => error.refused && /line 2: "1 2" is not a colour/.test(error.message));
  assert.throws(() => recorder.animation('gif', { width: 650, height: 480 }),
    (error) => error.refused && /picture size/.test(error.message));
});

// Screens as a run shows them: the example pair's first picture, bands of the second coming in
// over it, a change of colour table half way, a repeat and screens closer than a GIF can show.
function screens() {
  const raw = (name) => readFileSync(join(process.env.BANDSWEEP_EXAMPLES, name));
  const [first, second] = [raw('pic1.raw'), raw('pic2.raw')];
  const palette = (file) => new Uint8Array(file.subarray(32, 800));
  const pixels = (file) => new Uint8Array(file.subarray(800, 64800));
  const shown = pixels(first);
  const list = [];
  let time = 0;
  for (let band = 0; band <= 12; ++band) {
    const rows = band * 17;
    shown.set(pixels(second).subarray(0, rows * 320), 0);
    list.push({ time, palette: palette(band < 6 ? first : second), indices: shown.slice() });
    time += band === 3 ? 4_000_000 : 43_210_987;
  }
  list.push({ ...list[list.length - 1], time });
  return list;
}

for (const [kind, canvas] of [['gif', []], ['webp', []], ['gif', [1080, 1920]], ['webp', [1920, 1080]]]) {
  test(`${kind}${canvas.length ? ` on a ${canvas.join('x')} canvas` : ''}: the native encoder's bytes for the same screens`, () => {
    const list = screens();
    const options = { width: 640, height: 480, loop: 2, holdSeconds: 1.5 };
    if (canvas.length) [options.canvasWidth, options.canvasHeight] = canvas;
    const animation = recorder.animation(kind, options);
    const records = [];
    for (const screen of list) {
      animation.add(screen.indices, screen.palette, screen.time);
      const time = Buffer.alloc(8);
      time.writeBigUInt64LE(BigInt(screen.time));
      records.push(time, screen.palette, screen.indices);
    }
    const ours = animation.finish();
    const input = join(work, `${kind}.screens`);
    const out = join(work, `native.${kind}`);
    writeFileSync(input, Buffer.concat(records));
    execFileSync(process.env.BANDSWEEP_CORES_REFERENCE,
      [kind, '640', '480', '2', '1.5', input, out, ...canvas.map(String)],
      { stdio: ['ignore', 'ignore', 'inherit'] });
    assert.deepEqual(ours, new Uint8Array(readFileSync(out)));
  });
}

// Two animations made at once, screens added to each in turn (two saves whose runs take turns):
// each the bytes it has when made alone.
test('a GIF and a WebP made at once: each the bytes it has alone', () => {
  const list = screens();
  const options = { width: 320, height: 200, loop: 1 };
  const alone = (kind) => {
    const animation = recorder.animation(kind, options);
    for (const screen of list) animation.add(screen.indices, screen.palette, screen.time);
    return animation.finish();
  };
  const gif = recorder.animation('gif', options);
  const webp = recorder.animation('webp', options);
  for (const screen of list) {
    gif.add(screen.indices, screen.palette, screen.time);
    webp.add(screen.indices, screen.palette, screen.time);
  }
  const together = { webp: webp.finish(), gif: gif.finish() };
  assert.deepEqual(together.gif, alone('gif'));
  assert.deepEqual(together.webp, alone('webp'));
});

// The final PNG from the run's final screen (the recorder's last frame with --every pass), against
// bandsweep-record -o OUT.png: sharp and indexed, drawn with the CRT look at another size, and at
// the screen's own shape with its pHYs chunk.
const finalScreen = (() => {
  let screen = null;
  return () => {
    if (screen) return screen;
    const folder = join(work, 'passes');
    execFileSync(process.env.BANDSWEEP_RECORD,
      ['-C', process.env.BANDSWEEP_EXAMPLES, '-o', folder, '--every', 'pass'],
      { stdio: ['ignore', 'ignore', 'inherit'] });
    const last = readFileSync(join(folder, readdirSync(folder).sort().at(-1)));
    screen = { palette: new Uint8Array(last.subarray(32, 800)), indices: new Uint8Array(last.subarray(800)) };
    return screen;
  };
})();

for (const [options, flags] of [
  [{}, []],
  [{ width: 960, height: 720, look: 'crt' }, ['--size', '960x720', '--look', 'crt']],
  [{ width: 960, height: 600 }, ['--scale', '3']],
  [{ width: 960, height: 720, canvasWidth: 1080, canvasHeight: 1920, look: 'crt' }, ['--frame', '9:16', '--look', 'crt']],
]) {
  test(`the final PNG (${flags.join(' ') || 'defaults'}): bandsweep-record's bytes`, () => {
    const out = join(work, `final-${flags.length}-${options.width ?? 640}.png`);
    execFileSync(process.env.BANDSWEEP_RECORD, ['-C', process.env.BANDSWEEP_EXAMPLES, '-o', out, ...flags],
      { stdio: ['ignore', 'ignore', 'inherit'] });
    const { indices, palette } = finalScreen();
    assert.deepEqual(recorder.png(indices, palette, options), new Uint8Array(readFileSync(out)));
  });
}

// The page's cover draws a RAW picture's colours through raw_levels.js: each level the one the
// program shows, as bandsweep-record's GIF lists the colours of a picture whose palette holds
// every byte.
test('the cover\'s levels of a RAW palette: the colours bandsweep-record shows', async () => {
  const { SHOWN_BYTE } = await import(builtFile('raw_levels.js'));
  const folder = join(work, 'levels');
  mkdirSync(folder);
  const file = new Uint8Array(32 + 768 + 64000).fill(0x48);  // the header: any bytes
  for (let i = 0; i < 768; ++i) file[32 + i] = i & 255;
  for (let i = 0; i < 64000; ++i) file[800 + i] = i & 255;
  writeFileSync(join(folder, 'pic1.raw'), file);
  writeFileSync(join(folder, 'pic2.raw'), file);
  const gifFile = join(folder, 'run.gif');
  execFileSync(process.env.BANDSWEEP_RECORD, ['-C', folder, '-o', gifFile, '--raw', '256'],
    { stdio: ['ignore', 'ignore', 'inherit'] });
  const gif = readFileSync(gifFile);
  const entries = 2 << (gif[10] & 7);
  const listed = new Set();
  for (let k = 0; k < entries; ++k) listed.add(gif.readUIntBE(13 + 3 * k, 3));
  const shown = new Set();
  for (let k = 0; k < 256; ++k) {
    shown.add((SHOWN_BYTE[(3 * k) & 255] << 16) | (SHOWN_BYTE[(3 * k + 1) & 255] << 8) |
      SHOWN_BYTE[(3 * k + 2) & 255]);
  }
  assert.deepEqual([...listed].sort(), [...shown].sort());
});

// The recorder's options as a script gives them, checked by the recorder's own rules: what each
// format takes with the native defaults filled in, and each kind of refusal in the script's words.
test('the recorder\'s options from a script: the native defaults and ranges, refusals in its words', () => {
  const gif = { every: 0, fps: 50, speed: 1, durationSeconds: 0, firstHoldSeconds: 1, holdSeconds: 2, loop: 0, width: 640, height: 480, canvasWidth: 640, canvasHeight: 480, look: 'sharp', thereAndBack: false };
  for (const [format, options, settled] of [
    ['gif', {}, gif],
    ['webp', { fps: 90, loop: 65535, 'first-hold': 0, hold: 600, every: 'pass', speed: 0.01 },
      { ...gif, fps: 90, loop: 65535, firstHoldSeconds: 0, holdSeconds: 600, every: 2, speed: 0.01 }],
    ['mp4', {}, { ...gif, fps: 60, width: 1600, height: 1200, canvasWidth: 1600, canvasHeight: 1200 }],
    ['mp4', { size: '320x240', fps: 30, hold: 0, 'first-hold': 0 },
      { ...gif, fps: 30, width: 320, height: 240, canvasWidth: 320, canvasHeight: 240, holdSeconds: 0, firstHoldSeconds: 0 }],
    ['png', { scale: 1 }, { ...gif, width: 320, height: 200, canvasWidth: 320, canvasHeight: 200 }],
    ['png', { scale: 3, aspect: true }, { ...gif, width: 960, height: 720, canvasWidth: 960, canvasHeight: 720 }],
    ['png', { aspect: true }, { ...gif, width: 320, height: 240, canvasWidth: 320, canvasHeight: 240 }],
    ['png', { raw: true, size: undefined }, { ...gif, width: 320, height: 200, canvasWidth: 320, canvasHeight: 200 }],
    // On a canvas: the largest whole-pixel picture that fits, or the size given.
    ['gif', { frame: '1:1' }, { ...gif, width: 960, height: 720, canvasWidth: 1080, canvasHeight: 1080 }],
    ['webp', { frame: '16:9' }, { ...gif, width: 1280, height: 960, canvasWidth: 1920, canvasHeight: 1080 }],
    ['png', { frame: '9:16', size: '640x480' }, { ...gif, width: 640, height: 480, canvasWidth: 1080, canvasHeight: 1920 }],
    ['gif', { frame: '4:3' }, gif],
    ['webp', { duration: 2.5 }, { ...gif, durationSeconds: 2.5 }],
    ['gif', { 'there-and-back': true }, { ...gif, thereAndBack: true }],
    ['png', { 'there-and-back': true, scale: 1 }, { ...gif, width: 320, height: 200, canvasWidth: 320, canvasHeight: 200, thereAndBack: true }],
    ['webp', { 'there-and-back': false }, gif],
    ['mp4', { 'there-and-back': true, frame: '1:1' },
      { ...gif, fps: 60, width: 960, height: 720, canvasWidth: 1080, canvasHeight: 1080, thereAndBack: true }],
    ['mp4', { frame: '9:16', duration: 3 }, { ...gif, fps: 60, width: 960, height: 720, canvasWidth: 1080, canvasHeight: 1920, durationSeconds: 3 }],
  ]) {
    assert.deepEqual(recorder.recordSettings(format, options), settled, `${format} ${JSON.stringify(options)}`);
  }
  const takes = 'a GIF takes every, fps, speed, size, raw, scale, aspect, first-hold, hold, loop, there-and-back, frame, duration';
  for (const [format, options, message] of [
    ['gif', { bogus: 1 }, `no option "bogus" (${takes})`],
    ['gif', { fristhold: 1 }, `no option "fristhold" (${takes})`],
    ['gif', { Hold: 1 }, `no option "Hold" (${takes})`],
    ['gif', { loop: 'abc' }, 'loop takes a whole number from 0 to 65535, not "abc"'],
    ['gif', { loop: 2.5 }, 'loop takes a whole number from 0 to 65535, not 2.5'],
    ['gif', { hold: '2' }, 'hold takes 0 to 600 seconds, not "2"'],
    ['gif', { raw: 1 }, 'raw takes true or false, not 1'],
    ['gif', { size: 640 }, 'size takes a 4:3 size in steps of 320x240 ("320x240", "640x480", ... "3200x2400"), not 640'],
    ['gif', { fps: null }, 'fps takes a whole number from 1 to 50 for a GIF, not null'],
    ['gif', { 'first-hold': 700 }, 'first-hold takes 0 to 600 seconds, not 700'],
    ['gif', { hold: -1 }, 'hold takes 0 to 600 seconds, not -1'],
    ['gif', { hold: NaN }, 'hold takes 0 to 600 seconds, not NaN'],
    ['gif', { fps: 51 }, 'fps takes a whole number from 1 to 50 for a GIF, not 51'],
    ['webp', { fps: 91 }, 'fps takes a whole number from 1 to 90 for a WebP, not 91'],
    ['mp4', { look: 'crt' }, 'an MP4 takes no look option (it takes fps, size, raw, scale, aspect, first-hold, hold, there-and-back, frame, duration)'],
    ['mp4', { fps: 1001 }, 'fps takes a whole number from 1 to 1000 for an MP4, not 1001'],
    ['png', { scale: 11 }, 'scale takes a whole number from 1 to 10, not 11'],
    ['png', { size: '640x400' }, 'size takes a 4:3 size in steps of 320x240 ("320x240", "640x480", ... "3200x2400"), not "640x400"'],
    ['png', { look: 'green' }, 'look takes "sharp" or "crt", not "green"'],
    ['png', { size: '640x480', raw: true }, 'size, raw and scale/aspect each set the size: give one'],
    ['png', { size: '640x480', aspect: true }, 'size, raw and scale/aspect each set the size: give one'],
    ['gif', { look: 'crt' }, `a GIF takes no look option (it takes ${takes.slice(12)})`],
    ['png', { hold: 2 }, 'a PNG takes no hold option (it takes size, raw, scale, aspect, look, there-and-back, frame)'],
    ['mp4', { loop: 1 }, 'an MP4 takes no loop option (it takes fps, size, raw, scale, aspect, first-hold, hold, there-and-back, frame, duration)'],
    ['mp4', { speed: 2 }, 'an MP4 takes no speed option (it takes fps, size, raw, scale, aspect, first-hold, hold, there-and-back, frame, duration)'],
    ['png', { every: 'pass' }, 'a PNG takes no every option (it takes size, raw, scale, aspect, look, there-and-back, frame)'],
    ['gif', { every: 'often' }, 'every takes "tick", "square" or "pass", not "often"'],
    ['webp', { speed: 0 }, 'speed takes 0.01 to 1000, not 0'],
    ['gif', { frame: '3:2' }, 'frame takes "4:3", "1:1", "9:16" or "16:9", not "3:2"'],
    ['png', { frame: '9:16', raw: true }, 'frame places the 4:3 picture on its canvas: give size, not raw, scale or aspect'],
    ['gif', { frame: '16:9', size: '1600x1200' }, "size 1600x1200 does not fit in the frame's 1920x1080"],
    ['mp4', { every: 'pass' }, 'an MP4 takes no every option (it takes fps, size, raw, scale, aspect, first-hold, hold, there-and-back, frame, duration)'],
    ['webp', { 'there-and-back': 1 }, 'there-and-back takes true or false, not 1'],
    ['png', { duration: 3 }, 'a PNG takes no duration option (it takes size, raw, scale, aspect, look, there-and-back, frame)'],
    ['gif', { duration: 0 }, 'duration takes 0.1 to 600 seconds, not 0'],
    ['gif', { duration: 2, speed: 2 }, 'speed and duration each set the pace: give one'],
  ]) {
    assert.throws(() => recorder.recordSettings(format, options),
      (error) => error.refused && error.message === message, `${format} ${JSON.stringify(options)}`);
  }
  assert.throws(() => recorder.recordSettings('gif', null), /the options are an object/);
});

// libpng has no setjmp in the page: its errors trap (bandsweep_cores.h). A trap is a CoreError with
// the message the module kept, and the module, in no state to go on, refuses further calls.
test('a call that traps: the kept message, then no more calls', () => {
  const memory = new WebAssembly.Memory({ initial: 1 });
  new Uint8Array(memory.buffer).set(new TextEncoder().encode('cannot make the PNG: out of room\0'), 64);
  let freed = 0;
  const module = new Cores({
    memory, bs_alloc: () => 1024, bs_free: () => { freed += 1; }, bs_error: () => 64,
    bs_png: () => { throw new WebAssembly.RuntimeError('unreachable'); },
  });
  const screen = [new Uint8Array(64000), new Uint8Array(768)];
  assert.throws(() => module.png(...screen),
    (error) => !error.refused && error.message === 'cannot make the PNG: out of room');
  assert.ok(module.broken);
  assert.equal(freed, 0);
  assert.throws(() => module.png(...screen), /load it again/);
});
