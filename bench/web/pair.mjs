// A pair from two 12-megapixel JPEGs in the page (the native converter's decoder shrinking while
// decoding, then the converter's core, in a worker), against the native bandsweep-raw pair of the
// same files: the median of RUNS runs each. The photos are painted by the browser (4000 x 3000, a
// landscape of gradients, discs and fine noise) and stored as JPEG without a colour profile, or
// with --profile with the sRGB profile the browser writes (applied by the page's colour engine as
// natively). Needs the built page (scripts/web --build-only), npm ci in tests/browser and the
// native converter (BUILD_DIR/bandsweep-raw).
//   node bench/web/pair.mjs [BUILD_DIR] [RUNS] [--profile]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { paintedJpegs, withoutColourProfile } from './painted_photos.mjs';
import { servedPage } from './served_page.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const [buildArgument, runsArgument] = process.argv.slice(2).filter((a) => a !== '--profile');
const withProfile = process.argv.includes('--profile');
const build = resolve(buildArgument ?? join(root, 'build'));
const runs = Number(runsArgument ?? 5);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

const work = mkdtempSync(join(tmpdir(), 'bandsweep-pair-bench-'));
const { page, close } = await servedPage(root, work);
try {
  const photos = await paintedJpegs(page, [20, 210]);
  const stored = (photo) => (withProfile ? Buffer.from(photo) : withoutColourProfile(photo));
  writeFileSync(join(work, 'a.jpg'), stored(photos[0]));
  writeFileSync(join(work, 'b.jpg'), stored(photos[1]));
  console.log(`photos: 4000 x 3000 JPEGs ${withProfile ? 'with' : 'without'} a colour profile, of ${photos[0].length} and ${photos[1].length} bytes; load: ${loadavg().map((v) => v.toFixed(2)).join(' ')}`);

  const native = [];
  for (let k = 0; k < runs; ++k) {
    const start = performance.now();
    execFileSync(join(build, 'bandsweep-raw'), ['pair', join(work, 'a.jpg'), join(work, 'b.jpg'), '-o', join(work, 'pair')]);
    native.push((performance.now() - start) / 1000);
  }
  const { seconds, made } = await page.evaluate(async (count) => {
    const blob = async (name) => (await fetch(`work/${name}`)).blob();
    const [a, b] = [await blob('a.jpg'), await blob('b.jpg')];
    const times = [];
    let pair;
    for (let k = 0; k < count; ++k) {
      const start = performance.now();
      pair = await window.bandsweep.pair(a, b);
      times.push((performance.now() - start) / 1000);
    }
    return { seconds: times, made: [[...pair.pic1], [...pair.pic2]] };
  }, runs);
  // How near the page's pair is to the native one: the same decoder, so the same bytes.
  const colour = (bytes, at) => [0, 1, 2].map((c) => bytes[32 + 3 * bytes[800 + at] + c]);
  let total = 0;
  for (const [k, name] of [[0, 'pic1.raw'], [1, 'pic2.raw']]) {
    const theirs = readFileSync(join(work, 'pair', name));
    for (let at = 0; at < 64000; ++at) {
      const [x, y] = [colour(made[k], at), colour(theirs, at)];
      total += x.reduce((sum, v, c) => sum + Math.abs(v - y[c]), 0) / 3;
    }
  }
  const meanDifference = total / 128000;
  console.log(`\n| pair of two 12-megapixel JPEGs | median of ${runs} |\n|---|---|`);
  console.log(`| native bandsweep-raw pair | ${median(native).toFixed(2)} s |`);
  console.log(`| the page (headless chromium) | ${median(seconds).toFixed(2)} s |`);
  const same = [0, 1].filter((k) => Buffer.from(made[k]).equals(readFileSync(join(work, 'pair', `pic${k + 1}.raw`)))).length;
  console.log(`\nThe page's pictures against the native ones: a mean difference of ${meanDifference.toFixed(2)} of 255 a colour component; ${same} of 2 the same bytes.`);
} finally {
  await close();
  rmSync(work, { recursive: true, force: true });
}
