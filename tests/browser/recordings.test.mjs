// The recorder's GIF, WebP and MP4 as a browser shows them, served from 127.0.0.1: a screenshot of
// the final screen equals the recorder's own frame pixel for pixel for the GIF and the WebP, and
// within the video's compression for the MP4.
//
// Environment: BANDSWEEP_RECORD (bandsweep-record), BANDSWEEP_EXAMPLES (the example pictures).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { serve } from './static_server.mjs';

const record = process.env.BANDSWEEP_RECORD;
const examples = process.env.BANDSWEEP_EXAMPLES;
const here = dirname(fileURLToPath(import.meta.url));
if (!existsSync(join(here, 'node_modules', 'puppeteer-core'))) {
  console.log(`Skipped: no puppeteer-core (npm ci in ${here} installs it)`);
  process.exit(77);
}
const { launchBrowser } = await import('./browser.mjs');

const folder = mkdtempSync(join(tmpdir(), 'bandsweep-recordings-'));
let server;
let browser;
let finalScreen;  // the recorder's final frame: { palette, indices }

// One pass (width 256) and no rest before it: the final screen shows a quarter of a second in,
// and stays.
const run = ['-C', examples, '--first-hold', '0', '256'];

before(async () => {
  execFileSync(record, ['-o', join(folder, 'run.gif'), '--hold', '60', ...run]);
  execFileSync(record, ['-o', join(folder, 'run.webp'), '--fps', '70', '--hold', '60', ...run]);
  execFileSync(record, ['-o', join(folder, 'run.mp4'), ...run]);
  const frames = join(folder, 'frames');
  execFileSync('mkdir', [frames]);
  execFileSync(record, ['-o', frames, '--every', 'pass', ...run]);
  const last = readFileSync(join(frames, readdirSync(frames).sort().at(-1)));
  finalScreen = { palette: last.subarray(32, 800), indices: last.subarray(800) };
  writeFileSync(join(folder, 'image.html'),
    '<body style="margin:0;background:#000"><img id="shown"></body>');
  writeFileSync(join(folder, 'video.html'),
    '<body style="margin:0;background:#000"><video id="shown" muted playsinline></video></body>');
  server = await serve({ '/': folder });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(folder, { recursive: true, force: true });
});

// The final screen at width x height: each screen pixel width / 320 wide, the rows spread over
// the height as the recorder spreads them.
function expectedRgb(width, height) {
  const rgb = new Uint8Array(width * height * 3);
  for (let y = 0; y < height; y++) {
    const row = Math.floor((y * 200) / height);
    for (let x = 0; x < width; x++) {
      const index = finalScreen.indices[row * 320 + Math.floor((x * 320) / width)];
      rgb.set(finalScreen.palette.subarray(index * 3, index * 3 + 3), (y * width + x) * 3);
    }
  }
  return rgb;
}

// A screenshot of the page's top-left width x height, as RGB.
async function screenshotRgb(page, width, height) {
  const png = await page.screenshot({ clip: { x: 0, y: 0, width, height }, encoding: 'base64' });
  const rgba = await page.evaluate(async (data, w, h) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = new OffscreenCanvas(w, h);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return Array.from(context.getImageData(0, 0, w, h).data);
  }, png, width, height);
  const rgb = new Uint8Array(width * height * 3);
  for (let p = 0; p < width * height; p++) rgb.set(rgba.slice(p * 4, p * 4 + 3), p * 3);
  return rgb;
}

async function openPage(name, width, height) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  await page.goto(`${server.url}${name}`);
  return page;
}

describe('animations in an <img>', () => {
  for (const file of ['run.gif', 'run.webp']) {
    it(`${file}: the final screen exactly, at 640 x 480`, async () => {
      const page = await openPage('image.html', 640, 480);
      const size = await page.evaluate(async (src) => {
        const image = document.getElementById('shown');
        image.src = src;
        await image.decode();
        return [image.naturalWidth, image.naturalHeight];
      }, file);
      assert.deepEqual(size, [640, 480]);
      // The pass takes a quarter of a second; then the final screen is held.
      await new Promise((resolve) => setTimeout(resolve, 1500));
      const shown = await screenshotRgb(page, 640, 480);
      const expected = expectedRgb(640, 480);
      const first = shown.findIndex((value, k) => value !== expected[k]);
      assert.equal(first, -1, `first difference at pixel ${Math.floor(first / 3)}`);
      await page.close();
    });
  }
});

describe('the video in a <video>', () => {
  it('run.mp4: the final screen within the compression, at 1600 x 1200 and 4:3', async () => {
    const page = await openPage('video.html', 1600, 1200);
    const facts = await page.evaluate(async () => {
      const video = document.getElementById('shown');
      video.src = 'run.mp4';
      await new Promise((resolve, reject) => {
        video.onloadeddata = resolve;
        video.onerror = () => reject(new Error(`the video does not play: ${video.error?.message}`));
      });
      await video.play();
      await new Promise((resolve) => { video.onended = resolve; });
      return { width: video.videoWidth, height: video.videoHeight, duration: video.duration };
    });
    assert.deepEqual([facts.width, facts.height], [1600, 1200]);
    // The pass ends at 0.247 s, with frame 15 at 60 a second; then the 2 s hold.
    assert.ok(Math.abs(facts.duration - (15 / 60 + 2)) < 0.05, `duration ${facts.duration}`);
    const shown = await screenshotRgb(page, 1600, 1200);
    const expected = expectedRgb(1600, 1200);
    // At the middle of each 5 x 6 block, where the colour samples of the video lie within one
    // screen pixel.
    let total = 0;
    let worst = 0;
    for (let y = 0; y < 200; y++) {
      for (let x = 0; x < 320; x++) {
        const at = ((6 * y + 3) * 1600 + 5 * x + 2) * 3;
        for (let c = 0; c < 3; c++) {
          const error = Math.abs(shown[at + c] - expected[at + c]);
          total += error;
          worst = Math.max(worst, error);
        }
      }
    }
    const mean = total / (320 * 200 * 3);
    assert.ok(mean < 3, `mean error ${mean.toFixed(2)}`);
    assert.ok(worst < 48, `worst error ${worst}`);
    await page.close();
  });
});
