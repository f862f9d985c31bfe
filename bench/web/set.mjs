// A set of eight 12-megapixel JPEGs in the page (the converter's JPEG decoder shrinking while
// decoding, then the converter's core, in a worker), against the native bandsweep-raw set of the
// same files: the median of RUNS runs each. The photos are painted by the browser
// (bench/web/painted_photos.mjs) and stored without a colour profile.
// Needs the built page (scripts/web --build-only), npm ci in tests/browser and the native
// converter (BUILD_DIR/bandsweep-raw). Goal: at most 8 s in the page.
//   node bench/web/set.mjs [BUILD_DIR] [RUNS]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { paintedJpegs, withoutColourProfile } from './painted_photos.mjs';
import { servedPage } from './served_page.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const build = resolve(process.argv[2] ?? join(root, 'build'));
const runs = Number(process.argv[3] ?? 5);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const HUES = [20, 65, 110, 155, 200, 245, 290, 335];

const work = mkdtempSync(join(tmpdir(), 'bandsweep-set-bench-'));
const { page, close } = await servedPage(root, work);
try {
  const photos = await paintedJpegs(page, HUES);
  const names = photos.map((bytes, k) => {
    writeFileSync(join(work, `${k}.jpg`), withoutColourProfile(bytes));
    return `${k}.jpg`;
  });
  console.log(`photos: ${photos.length} JPEGs of 4000 x 3000, ${photos.reduce((sum, p) => sum + p.length, 0)} bytes in all; load: ${loadavg().map((v) => v.toFixed(2)).join(' ')}`);

  const native = [];
  for (let k = 0; k < runs; ++k) {
    const start = performance.now();
    execFileSync(join(build, 'bandsweep-raw'), ['set', ...names.map((name) => join(work, name)), '-o', join(work, 'set')]);
    native.push((performance.now() - start) / 1000);
  }
  const seconds = await page.evaluate(async (names, count) => {
    const blobs = [];
    for (const name of names) blobs.push(await (await fetch(`work/${name}`)).blob());
    const times = [];
    for (let k = 0; k < count; ++k) {
      const start = performance.now();
      const made = await window.bandsweep.set(blobs);
      if (made.length !== blobs.length) throw new Error(`${made.length} pictures made`);
      times.push((performance.now() - start) / 1000);
    }
    return times;
  }, names, runs);
  console.log(`\n| set of eight 12-megapixel JPEGs | median of ${runs} |\n|---|---|`);
  console.log(`| native bandsweep-raw set | ${median(native).toFixed(2)} s |`);
  console.log(`| the page (headless chromium) | ${median(seconds).toFixed(2)} s |`);
  console.log(median(seconds) <= 8 ? '\nGoal met (at most 8 s in the page).' : '\nGoal missed (at most 8 s in the page).');
} finally {
  await close();
  rmSync(work, { recursive: true, force: true });
}
