// Photos into a pair in the page, against the native converter: from two PNGs the page's pair is
// bandsweep-raw pair's bytes, with each of its options; picked photos play as that pair; a photo
// the browser cannot decode is one line, and the pictures stay as they were.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import * as harness from './harness.mjs';
import { framesDigests, limit, recordedDigests, waitForState } from './harness.mjs';

const converter = process.env.BANDSWEEP_RAW;
const fixtures = mkdtempSync(join(tmpdir(), 'bandsweep-pair-'));
let served;

// Two photos of different shapes, painted by the browser and stored as PNG: under twice the
// screen's size, so the browser decodes them as they are, as the native converter does.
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
    return [await paint(400, 300, 20), await paint(240, 360, 200)];
  });
}

before(async () => {
  served = await harness.startPage(fixtures);
  const { page } = await harness.open(served, {});
  const [first, second] = await paintPhotos(page);
  writeFileSync(join(fixtures, 'a.png'), Buffer.from(first));
  writeFileSync(join(fixtures, 'b.png'), Buffer.from(second));
  writeFileSync(join(fixtures, 'scan.tif'), Buffer.from([0x49, 0x49, 0x2a, 0, 8, 0, 0, 0, 0, 0]));
  await page.close();
});

after(async () => {
  await served?.close();
  rmSync(fixtures, { recursive: true, force: true });
});

// The native pair of the two photos with these options, in a folder of its own.
function nativePair(name, flags) {
  const folder = join(fixtures, name);
  execFileSync(converter, ['pair', join(fixtures, 'a.png'), join(fixtures, 'b.png'), '-o', folder, ...flags]);
  return folder;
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

  it('picked photos play as that pair', limit, async () => {
    const folder = nativePair('picked', []);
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

  it('a photo the browser cannot decode is one line; nothing else changes', limit, async () => {
    const { page, errors } = await harness.open(served, { speed: 'max' });
    const input = await page.$('#files');
    await input.uploadFile(join(fixtures, 'a.png'), join(fixtures, 'scan.tif'));
    await page.waitForSelector('#notice:not([hidden])');
    assert.equal(await page.$eval('#notice', (notice) => notice.textContent),
      'scan.tif: this browser cannot decode TIFF pictures; save it as JPEG or PNG first, or make the pair with bandsweep-raw, which reads TIFF.');
    assert.match(await page.$eval('#pictures', (p) => p.textContent), /^Pictures from examples/);
    assert.equal(await harness.stateOf(page), 'banner');
    assert.deepEqual(errors, []);
    await page.close();
  });
});
