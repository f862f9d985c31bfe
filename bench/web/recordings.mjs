// Recording the example run in the page against the native recorder: GIF, WebP, the final PNG
// and MP4 with the defaults, and the MP4 there and back (two runs joined), each the median of RUNS
// runs, with the sizes and, for the MP4, the lengths. The page
// runs in headless chromium through window.bandsweep.record. Needs the built page (scripts/web
// --build-only), npm ci in tests/browser and the native recorder (BUILD_DIR/bandsweep-record).
//   node bench/web/recordings.mjs [BUILD_DIR] [RUNS]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from '../../tests/browser/browser.mjs';
import { describeMp4 } from '../../tests/browser/mp4_boxes.mjs';
import { serve } from '../../tests/browser/static_server.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const build = resolve(process.argv[2] ?? join(root, 'build'));
const runs = Number(process.argv[3] ?? 3);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const length = (bytes, format) => (format === 'mp4' ? `${describeMp4(bytes).seconds.toFixed(3)} s` : '');

const work = mkdtempSync(join(tmpdir(), 'bandsweep-record-bench-'));
const server = await serve({ '/': join(root, 'build-web', 'site') });
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.goto(server.url);
  await page.waitForSelector('body[data-state="banner"]');
  console.log(`load: ${loadavg().map((v) => v.toFixed(2)).join(' ')}\n`);
  console.log('| format | native | page | page / native | native size | page size | lengths |\n|---|---|---|---|---|---|---|');
  for (const [format, options, flags, name] of [
    ['gif', {}, [], 'gif'], ['webp', {}, [], 'webp'], ['png', {}, [], 'png'], ['mp4', {}, [], 'mp4'],
    ['mp4', { 'there-and-back': true }, ['--there-and-back'], 'mp4 there and back'],
  ]) {
    const out = join(work, `run.${format}`);
    const native = [];
    for (let k = 0; k < runs; ++k) {
      const start = performance.now();
      execFileSync(join(build, 'bandsweep-record'), ['-C', join(root, 'examples'), '-o', out, ...flags]);
      native.push((performance.now() - start) / 1000);
    }
    const made = await page.evaluate(async (kind, given, count) => {
      const seconds = [];
      let blob;
      for (let k = 0; k < count; ++k) {
        const start = performance.now();
        blob = await window.bandsweep.record(kind, given);
        seconds.push((performance.now() - start) / 1000);
      }
      return { seconds, bytes: [...new Uint8Array(await blob.arrayBuffer())] };
    }, format, options, runs);
    const theirs = new Uint8Array(readFileSync(out));
    const ours = new Uint8Array(made.bytes);
    const [n, p] = [median(native), median(made.seconds)];
    const lengths = format === 'mp4' ? `${length(theirs, format)} / ${length(ours, format)}` : '';
    console.log(`| ${name} | ${n.toFixed(2)} s | ${p.toFixed(2)} s | ${(p / n).toFixed(2)} | ${theirs.length} | ${ours.length} | ${lengths} |`);
  }
} finally {
  await browser.close();
  await server.close();
  rmSync(work, { recursive: true, force: true });
}
