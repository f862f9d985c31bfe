// The page's MP4 under the browser's H.264 encoder's settings: the content hint, the key frame
// interval and the bit rate, each against the page's own settings (mp4.js), on the example run.
// Prints, per setting, the file's size against the native recorder's MP4, the final screen's mean
// error against the native final PNG (of 255, at the middle of each 5 x 6 block) and the time the
// page took. Needs the built page (scripts/web --build-only), a build of the recorder (BUILD_DIR,
// default build) and npm ci in tests/browser.
//   node bench/web/mp4_settings.mjs [BUILD_DIR]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from '../../tests/browser/browser.mjs';
import { serve } from '../../tests/browser/static_server.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const record = join(resolve(process.argv[2] ?? join(root, 'build')), 'bandsweep-record');
// Each case changes one setting of the page's own; QUALITY_HIGH, the page's bit rate, is the
// muxer's name for about 0.6 bits a pixel a second at this size.
const cases = [
  ['the page\'s settings', {}],
  ['no content hint', { contentHint: '' }],
  ['contentHint: detail', { contentHint: 'detail' }],
  ['contentHint: motion', { contentHint: 'motion' }],
  ['a key frame every 2 s', { keyFrameInterval: 2 }],
  ['a key frame every 5 s', { keyFrameInterval: 5 }],
  ['bitrate 1 Mbit/s', { bitrate: 1e6 }],
  ['bitrate 4 Mbit/s', { bitrate: 4e6 }],
  ['bitrate 8 Mbit/s', { bitrate: 8e6 }],
];

// The site names its files by their contents: the build's map gives mp4.js's name.
const mp4Name = JSON.parse(readFileSync(join(root, 'build-web', 'site-names.json'), 'utf8'))['mp4.js'];
const work = mkdtempSync(join(tmpdir(), 'bandsweep-mp4-settings-'));
for (const [out, options] of [['run.webp', ['--fps', '60', '--raw']], ['run.mp4', []], ['final.png', ['--raw']]]) {
  execFileSync(record, ['-C', join(root, 'examples'), '-o', join(work, out), ...options]);
}
const server = await serve({ '/': join(root, 'build-web', 'site'), '/fixtures/': work });
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.goto(server.url);
  const native = statSync(join(work, 'run.mp4')).size;
  console.log(`${await browser.version()}; the native MP4: ${native} B\n`);
  console.log('| settings | size (B) | of the native | final screen\'s mean error | time |');
  console.log('|---|---|---|---|---|');
  for (const [name, settings] of cases) {
    const result = await page.evaluate(async (given, mp4) => {
      const { makeMp4 } = await import(`./${mp4}`);
      const webp = await (await fetch('fixtures/run.webp')).blob();
      const started = performance.now();
      const blob = await makeMp4(webp, { encoder: given.contentHint === '' ? { contentHint: undefined } : given });
      const seconds = (performance.now() - started) / 1000;
      const video = document.createElement('video');
      video.muted = true;
      video.src = URL.createObjectURL(blob);
      await new Promise((done) => { video.onloadeddata = done; });
      video.currentTime = video.duration;
      await new Promise((done) => { video.onseeked = done; });
      await new Promise((done) => setTimeout(done, 300));
      const final = await createImageBitmap(await (await fetch('fixtures/final.png')).blob());
      const screen = new OffscreenCanvas(320, 200).getContext('2d');
      screen.drawImage(final, 0, 0);
      const expected = screen.getImageData(0, 0, 320, 200).data;
      const context = new OffscreenCanvas(1600, 1200).getContext('2d');
      context.drawImage(video, 0, 0);
      const shown = context.getImageData(0, 0, 1600, 1200).data;
      let total = 0;
      for (let y = 0; y < 200; y++) {
        for (let x = 0; x < 320; x++) {
          for (let c = 0; c < 3; c++) {
            total += Math.abs(shown[((6 * y + 3) * 1600 + 5 * x + 2) * 4 + c] - expected[(y * 320 + x) * 4 + c]);
          }
        }
      }
      return { bytes: blob.size, error: total / (320 * 200 * 3), seconds };
    }, settings, mp4Name);
    console.log(`| ${name} | ${result.bytes} | ${(result.bytes / native).toFixed(3)} | ` +
      `${result.error.toFixed(2)} | ${result.seconds.toFixed(1)} s |`);
  }
} finally {
  await browser.close();
  await server.close();
  rmSync(work, { recursive: true, force: true });
}
