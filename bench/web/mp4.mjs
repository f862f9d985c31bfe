// The MP4's making time in the page against the native recorder's: the native bandsweep-record
// writes the example run as an MP4, and the page, in headless chromium, makes its MP4 from the
// run's WebP (the screen's pixels at 70 frames a second, as the recorder writes it). Medians of
// RUNS runs each. Needs the built page (scripts/web --build-only), npm ci in tests/browser and
// the native recorder (BUILD_DIR/bandsweep-record).
//   node bench/web/mp4.mjs [BUILD_DIR] [RUNS]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from '../../tests/browser/browser.mjs';
import { describeMp4 } from '../../tests/browser/mp4_boxes.mjs';
import { serve } from '../../tests/browser/static_server.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const build = resolve(process.argv[2] ?? join(root, 'build'));
const runs = Number(process.argv[3] ?? 3);
const recorder = join(build, 'bandsweep-record');
const examples = join(root, 'examples');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

const work = mkdtempSync(join(tmpdir(), 'bandsweep-mp4-bench-'));
const server = await serve({ '/': join(root, 'build-web', 'site'), '/work/': work });
const browser = await launchBrowser();
try {
  console.log(`load: ${loadavg().map((v) => v.toFixed(2)).join(' ')}`);
  const native = [];
  for (let k = 0; k < runs; ++k) {
    const start = performance.now();
    execFileSync(recorder, ['-C', examples, '-o', join(work, 'native.mp4')]);
    native.push((performance.now() - start) / 1000);
  }
  execFileSync(recorder, ['-C', examples, '-o', join(work, 'run.webp'), '--fps', '70', '--raw']);

  const page = await browser.newPage();
  await page.goto(server.url);
  await page.waitForSelector('body[data-state="banner"]');
  const made = await page.evaluate(async (count) => {
    const { makeMp4 } = await import('./mp4.js');
    const { Run } = await import('./run.js');
    const module = await WebAssembly.compileStreaming(fetch('bandsweep.wasm'));
    const webp = await (await fetch('work/run.webp')).blob();
    const seconds = [];
    let blob;
    for (let k = 0; k < count; ++k) {
      const start = performance.now();
      blob = await makeMp4(webp, { bells: (rate) => Run.bellSamples(module, 4, rate) });
      seconds.push((performance.now() - start) / 1000);
    }
    return { seconds, bytes: [...new Uint8Array(await blob.arrayBuffer())] };
  }, runs);
  const ours = describeMp4(new Uint8Array(made.bytes));
  const theirs = describeMp4(new Uint8Array(readFileSync(join(work, 'native.mp4'))));
  console.log('\n| MP4 of the example run | time (median) | size | length |\n|---|---|---|---|');
  console.log(`| native recorder | ${median(native).toFixed(2)} s | ${statSync(join(work, 'native.mp4')).size} B | ${theirs.seconds.toFixed(3)} s |`);
  console.log(`| the page, from the WebP | ${median(made.seconds).toFixed(2)} s | ${made.bytes.length} B | ${ours.seconds.toFixed(3)} s |`);
} finally {
  await browser.close();
  await server.close();
  rmSync(work, { recursive: true, force: true });
}
