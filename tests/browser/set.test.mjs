// Three photos or more picked in the page: one set with one palette, bandsweep-raw set's bytes,
// played as the chain of its pairs in the order picked, each pair the program's own run; the order
// changed by keyboard or by touch, the focus staying with the photo moved; the set recorded as one
// file, bandsweep-record --set's bytes; axe-core finds nothing serious in the list.
//
// BANDSWEEP_SCREENSHOTS: a folder to keep the page's screenshots in, to look at.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import * as harness from './harness.mjs';
import { limit, waitForState } from './harness.mjs';

const converter = process.env.BANDSWEEP_RAW;
const recorder = process.env.BANDSWEEP_RECORD;
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const fixtures = mkdtempSync(join(tmpdir(), 'bandsweep-set-'));
const shots = process.env.BANDSWEEP_SCREENSHOTS;
const NAMES = ['dawn.png', 'noon.png', 'dusk.png'];
let served;

const phone = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const desktop = { width: 1280, height: 800 };

before(async () => {
  served = await harness.startPage(fixtures);
  const blank = await served.browser.newPage();
  // Three photos of different shapes and colours.
  const painted = await harness.paintPhotos(blank, [[400, 300, 30], [240, 360, 150], [500, 250, 270]]);
  NAMES.forEach((name, k) => writeFileSync(join(fixtures, name), Buffer.from(painted[k])));
  await blank.close();
});

after(async () => {
  await served?.close();
  rmSync(fixtures, { recursive: true, force: true });
});

// The native set of these photos, in this order, as the page makes it: its pictures' colour
// indices.
function nativeSet(names) {
  const folder = join(fixtures, names.join('-'));
  execFileSync(converter, ['set', ...names.map((name) => join(fixtures, name)), '-o', folder, '--order', 'none']);
  return names.map((_, k) => readFileSync(join(folder, `${String(k + 1).padStart(2, '0')}.raw`)).subarray(800));
}

// Picks the photos, plays what they make from a tap on the screen to its last screen, and returns each
// run's screen before its first pass and after its last, as colour indices.
async function playPicked(page, names) {
  await page.evaluate(() => {
    const test = window.bandsweepTest;
    test.runs = [];
    test.state = (name) => {
      if (name === 'running') test.runs.push({ pictures: document.getElementById('pictures').textContent });
    };
    test.pass = (ended, bandStart, screen) => {
      const current = test.runs.at(-1);
      if (!current) return;
      if (!ended && !current.first) current.first = [...screen.memory];
      if (ended) current.last = [...screen.memory];
    };
  });
  const chainShown = names.length > 2
    ? page.waitForFunction(() => document.getElementById('pictures').textContent.includes('pair 1 of'))
    : null;
  await (await page.$('#files')).uploadFile(...names.map((name) => join(fixtures, name)));
  await chainShown;
  await waitForState(page, 'banner');
  await page.tap('#monitor');
  // The last pair's final screen stays, as a pair's does, until a tap ends the run.
  await page.waitForFunction((runs) => window.bandsweepTest.runs.length === runs
    && document.body.dataset.state === 'final-wait', {}, names.length - 1);
  return page.evaluate(() => window.bandsweepTest.runs);
}

async function assertAccessible(page, where) {
  await page.evaluate(axeSource);
  const violations = await page.evaluate(async () => (await window.axe.run(document))
    .violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
  assert.deepEqual(violations, [], where);
}

async function screenshot(page, name) {
  if (shots) await page.screenshot({ path: join(shots, `${name}.png`), fullPage: true });
}

const order = (page) => page.$$eval('#order li span', (spans) => spans.map((span) => span.textContent));

describe('a set of photos', () => {
  it('three photos play as the chain of their pairs, in the order picked, with the native set', limit, async () => {
    const picked = [NAMES[2], NAMES[0], NAMES[1]];
    const native = nativeSet(picked);
    const { page, errors } = await harness.open(served, { speed: 'max', width: '256' }, { viewport: phone });
    const runs = await playPicked(page, picked);
    assert.equal(runs.length, 2);
    runs.forEach((run, k) => {
      assert.ok(Buffer.from(run.first).equals(native[k]), `pair ${k + 1} begins on photo ${k + 1}`);
      assert.ok(Buffer.from(run.last).equals(native[k + 1]), `pair ${k + 1} ends on photo ${k + 2}`);
    });
    assert.deepEqual(await order(page), picked);
    await screenshot(page, 'set phone final');
    // After the end of the chain, a tap plays it again from its first pair.
    await page.tap('#monitor');
    await waitForState(page, 'ended');
    await screenshot(page, 'set phone ended');
    await page.evaluate(() => { window.bandsweepTest.runs = []; });
    await page.tap('#monitor');
    await page.waitForFunction(() => window.bandsweepTest.runs.length > 0);
    assert.match(await page.evaluate(() => window.bandsweepTest.runs[0].pictures), /pair 1 of 2/);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('the order changed by keyboard and by touch, the focus staying with the photo moved', limit, async () => {
    const { page, errors } = await harness.open(served, { speed: 'max', width: '256' }, { viewport: desktop });
    await (await page.$('#files')).uploadFile(...NAMES.map((name) => join(fixtures, name)));
    await page.waitForSelector('#order li:nth-child(3)');
    await waitForState(page, 'banner');
    await assertAccessible(page, 'the photos in order');
    await screenshot(page, 'set desktop picked');
    // The first photo one later, by the keyboard: Enter on its focused button.
    await page.focus('#order li:nth-child(1) button[data-move="1"]');
    await page.keyboard.press('Enter');
    await page.waitForFunction((first) => document.querySelector('#order li span').textContent === first, {}, NAMES[1]);
    assert.deepEqual(await order(page), [NAMES[1], NAMES[0], NAMES[2]]);
    assert.equal(await page.evaluate(() => document.activeElement.closest('li')?.querySelector('span').textContent), NAMES[0]);
    // Once more: it is last now, and the focus goes to the way it can still move.
    await page.keyboard.press('Enter');
    await page.waitForFunction((last) => document.querySelector('#order li:nth-child(3) span').textContent === last, {}, NAMES[0]);
    assert.equal(await page.evaluate(() => document.activeElement.dataset.move), '-1');
    await waitForState(page, 'banner');
    const reordered = [NAMES[1], NAMES[2], NAMES[0]];
    await page.evaluate(() => { window.bandsweepTest.frames = []; });
    await page.keyboard.press('Tab');
    await page.focus('#monitor');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.bandsweepTest.frames.length > 0);
    const first = await page.evaluate(() => [...window.bandsweepTest.frames[0].subarray(800)]);
    assert.ok(Buffer.from(first).equals(nativeSet(reordered)[0]), 'the chain begins on the photo now first');
    await page.close();

    // On a phone, a tap on the last photo's Earlier makes it the second.
    const phonePage = await harness.open(served, { speed: 'max', width: '256' }, { viewport: phone });
    await (await phonePage.page.$('#files')).uploadFile(...NAMES.map((name) => join(fixtures, name)));
    await phonePage.page.waitForSelector('#order li:nth-child(3)');
    await waitForState(phonePage.page, 'banner');
    await phonePage.page.tap('#order li:nth-child(3) button[data-move="-1"]');
    await phonePage.page.waitForFunction((second) => document.querySelector('#order li:nth-child(2) span').textContent === second, {}, NAMES[2]);
    await waitForState(phonePage.page, 'banner');
    await screenshot(phonePage.page, 'set phone reordered');
    await assertAccessible(phonePage.page, 'the photos reordered on a phone');
    assert.deepEqual([...errors, ...phonePage.errors], []);
    await phonePage.page.close();
  });

  // A set recorded as one file: the chain, and with there and back the last photo back into the
  // first, the bytes bandsweep-record --set makes of bandsweep-raw set's pictures.
  it('a set recorded through the script API: bandsweep-record --set\'s GIF, WebP and PNG', limit, async () => {
    const folder = join(fixtures, 'luma-set');
    execFileSync(converter, ['set', ...NAMES.map((name) => join(fixtures, name)), '-o', folder]);
    const { page, errors } = await harness.open(served, {}, { viewport: desktop });
    for (const { format, options, flags } of [
      { format: 'gif', options: { width: 64 }, flags: ['64'] },
      { format: 'webp', options: { 'there-and-back': true, every: 'pass', hold: 0.5, width: 100 },
        flags: ['--there-and-back', '--every', 'pass', '--hold', '0.5', '100'] },
      { format: 'png', options: { 'there-and-back': true, width: 100 }, flags: ['--there-and-back', '100'] },
    ]) {
      const made = await page.evaluate(async (names, format, options) => {
        const photos = await Promise.all(names.map(async (name) => (await fetch(`/fixtures/${name}`)).blob()));
        const set = await window.bandsweep.set(photos);
        const blob = await window.bandsweep.record(format, { ...options, set });
        return [...new Uint8Array(await blob.arrayBuffer())];
      }, NAMES, format, options);
      const out = join(fixtures, `set.${format}`);
      execFileSync(recorder, ['--set', folder, '-o', out, ...flags]);
      assert.ok(Buffer.from(made).equals(readFileSync(out)), `${format} ${JSON.stringify(options)}`);
    }
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('photos picked as a set, there and back ticked: the GIF button saves the whole chain', limit, async () => {
    const { page, errors } = await harness.open(served, { width: '128' }, { viewport: desktop });
    await (await page.$('#files')).uploadFile(...NAMES.map((name) => join(fixtures, name)));
    await page.waitForSelector('#order li:nth-child(3)');
    await waitForState(page, 'banner');
    await page.click('#there-and-back');
    await page.evaluate(() => {
      window.saved = new Promise((resolve) => { window.bandsweepTest.saved = resolve; });
    });
    await page.click('[data-save="gif"]');
    const saved = await page.evaluate(async () => [...new Uint8Array(await (await window.saved).arrayBuffer())]);
    nativeSet(NAMES);
    const out = join(fixtures, 'chain.gif');
    execFileSync(recorder, ['--set', join(fixtures, NAMES.join('-')), '--there-and-back', '-o', out, '128']);
    assert.ok(Buffer.from(saved).equals(readFileSync(out)));
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('more than twelve photos are refused, saying how many it takes', limit, async () => {
    const { page, errors } = await harness.open(served, { speed: 'max' }, { viewport: desktop });
    await (await page.$('#files')).uploadFile(...Array.from({ length: 13 }, (_, k) => join(fixtures, NAMES[k % 3])));
    await page.waitForSelector('#notice:not([hidden])');
    assert.equal(await page.$eval('#notice', (notice) => notice.textContent),
      'Pick from 2 to 12 photos (13 given): they play in the order picked.');
    assert.deepEqual(errors, []);
    await page.close();
  });
});
