// How far the page's pair is from the native one by the kind of photo: two 12-megapixel JPEGs
// without a colour profile (the page decodes them with the native converter's decoder), the same
// with an orientation tag each (6 and 8, as phones store them), the same with the sRGB profile
// the browser writes and turned into a wide-gamut profile (libvips' P3, by vips icc_transform),
// whose profiles the page applies as the native converter does, two PNGs with gamma and
// chromaticities as image editors write them and the same turned into the wide-gamut profile (an
// iCCP chunk), and the JPEGs' pixels as LZW TIFFs, without and with the profile (applied as a
// PNG's, to a PNG of the TIFF's pixels). Each pair is made in the page and with bandsweep-raw
// pair; the pictures as the screen shows them are compared (mean difference of a colour
// component, of 255, and PSNR). Needs the built page (scripts/web --build-only), npm ci in
// tests/browser and the native converter (BUILD_DIR/bandsweep-raw).
//   node bench/web/decoders.mjs [BUILD_DIR]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { crc32 } from 'node:zlib';

import { paintedJpegs, withoutColourProfile } from './painted_photos.mjs';
import { servedPage } from './served_page.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const build = resolve(process.argv[2] ?? join(root, 'build'));

// The JPEG with an Exif segment that holds only its orientation.
function withOrientation(jpeg, orientation) {
  const tiff = Buffer.from([0x49, 0x49, 0x2a, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
    orientation, 0, 0, 0, 0, 0, 0, 0]);
  const body = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), tiff]);
  const head = Buffer.from([0xff, 0xe1, (body.length + 2) >> 8, (body.length + 2) & 0xff]);
  return Buffer.concat([jpeg.subarray(0, 2), head, body, jpeg.subarray(2)]);
}

// The PNG with gAMA and cHRM chunks of sRGB's figures after its header, as image editors write.
function withGammaAndChromaticities(png) {
  const chunk = (type, numbers) => {
    const data = Buffer.alloc(4 * numbers.length);
    numbers.forEach((n, k) => data.writeUInt32BE(n, 4 * k));
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  return Buffer.concat([png.subarray(0, 33), chunk('gAMA', [45455]),
    chunk('cHRM', [31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000]), png.subarray(33)]);
}

// The photo (JPEG, or PNG made opaque RGB) turned into libvips' own wide-gamut profile (P3),
// which it carries; a JPEG at quality 90.
function wideGamut(photo, k, type = 'jpg') {
  const [plain, wide] = [join(work, `wide-${k}-plain.${type}`), join(work, `wide-${k}.${type}`)];
  writeFileSync(plain, photo);
  if (type === 'png') execFileSync('vips', ['extract_band', plain, `${plain}.rgb.png`, '0', '--n', '3']);
  execFileSync('vips', ['icc_transform', type === 'png' ? `${plain}.rgb.png` : plain,
    type === 'jpg' ? `${wide}[Q=90]` : wide, 'p3']);
  return readFileSync(wide);
}

// A 1600 x 1200 PNG from the JPEG, painted by the browser.
function asPng(page, jpeg) {
  return page.evaluate(async (bytes) => {
    const bitmap = await createImageBitmap(new Blob([new Uint8Array(bytes)]), { resizeWidth: 1600, resizeHeight: 1200 });
    const canvas = new OffscreenCanvas(1600, 1200);
    canvas.getContext('2d').drawImage(bitmap, 0, 0);
    return [...new Uint8Array(await (await canvas.convertToBlob({ type: 'image/png' })).arrayBuffer())];
  }, [...jpeg]);
}

const work = mkdtempSync(join(tmpdir(), 'bandsweep-decoders-bench-'));

// The JPEG's pixels as an LZW TIFF, written by libvips (vips copy keeps a colour profile).
function asTiff(jpeg, name) {
  writeFileSync(join(work, `${name}-source.jpg`), jpeg);
  execFileSync('vips', ['copy', join(work, `${name}-source.jpg`), `${join(work, `${name}-source.tif`)}[compression=lzw]`]);
  return readFileSync(join(work, `${name}-source.tif`));
}
const { page, close } = await servedPage(root, work);
try {
  const profiled = (await paintedJpegs(page, [20, 210])).map((bytes) => Buffer.from(bytes));
  const jpegs = profiled.map(withoutColourProfile);
  const pngs = [];
  for (const jpeg of jpegs) pngs.push(withGammaAndChromaticities(Buffer.from(await asPng(page, jpeg))));
  const pairs = [
    { kind: 'JPEG', files: ['a.jpg', 'b.jpg'], bytes: jpegs },
    { kind: 'JPEG, orientation tags 6 and 8', files: ['a6.jpg', 'b8.jpg'], bytes: [withOrientation(jpegs[0], 6), withOrientation(jpegs[1], 8)] },
    { kind: 'JPEG with an sRGB colour profile', files: ['ap.jpg', 'bp.jpg'], bytes: profiled },
    { kind: 'JPEG with a wide-gamut (P3) colour profile', files: ['aw.jpg', 'bw.jpg'], bytes: jpegs.map((jpeg, k) => wideGamut(jpeg, k)) },
    { kind: 'PNG (RGB) with a wide-gamut (P3) colour profile', files: ['aw.png', 'bw.png'], bytes: pngs.map((png, k) => wideGamut(png, k, 'png')) },
    { kind: 'PNG with gAMA and cHRM', files: ['a.png', 'b.png'], bytes: pngs },
    { kind: 'TIFF (LZW)', files: ['a.tif', 'b.tif'], bytes: jpegs.map((jpeg, k) => asTiff(jpeg, `a${k}`)) },
    { kind: 'TIFF (LZW) with an sRGB colour profile', files: ['ap.tif', 'bp.tif'], bytes: profiled.map((jpeg, k) => asTiff(jpeg, `ap${k}`)) },
  ];
  console.log(`load: ${loadavg().map((v) => v.toFixed(2)).join(' ')}\n`);
  console.log('| photos | mean difference (of 255) | PSNR | pictures the same bytes |\n|---|---|---|---|');
  const colour = (raw, at) => [0, 1, 2].map((c) => raw[32 + 3 * raw[800 + at] + c]);
  for (const { kind, files, bytes } of pairs) {
    files.forEach((file, k) => writeFileSync(join(work, file), bytes[k]));
    const folder = join(work, files[0]);
    execFileSync(join(build, 'bandsweep-raw'), ['pair', ...files.map((file) => join(work, file)), '-o', folder + '.pair']);
    const made = await page.evaluate(async (names) => {
      const blob = async (name) => (await fetch(`work/${name}`)).blob();
      const pair = await window.bandsweep.pair(await blob(names[0]), await blob(names[1]));
      return [[...pair.pic1], [...pair.pic2]];
    }, files);
    let total = 0, squares = 0, same = 0;
    ['pic1.raw', 'pic2.raw'].forEach((name, k) => {
      const theirs = readFileSync(join(folder + '.pair', name));
      if (Buffer.from(made[k]).equals(theirs)) ++same;
      for (let at = 0; at < 64000; ++at) {
        const [x, y] = [colour(made[k], at), colour(theirs, at)];
        for (let c = 0; c < 3; ++c) {
          total += Math.abs(x[c] - y[c]);
          squares += (x[c] - y[c]) ** 2;
        }
      }
    });
    const values = 2 * 64000 * 3;
    const psnr = squares === 0 ? 'equal' : `${(10 * Math.log10(255 ** 2 / (squares / values))).toFixed(2)} dB`;
    console.log(`| ${kind} | ${(total / values).toFixed(2)} | ${psnr} | ${same} of 2 |`);
  }
} finally {
  await close();
  rmSync(work, { recursive: true, force: true });
}
