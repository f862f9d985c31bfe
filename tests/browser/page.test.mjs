// The page in a real browser: the same screens as the native program at every pass, the keys as
// the PC gives them, the pace of the window, and no error on the console.
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import * as harness from './harness.mjs';
import { examples, framesDigests, limit, pause, recordedDigests, stateOf, waitForState } from './harness.mjs';

const fixtures = mkdtempSync(join(tmpdir(), 'bandsweep-page-'));
let served;
let server;

before(async () => {
  // Picture folders besides the examples: the pair the other way round, and one whose first
  // picture is missing and whose second is cut short.
  const swapped = join(fixtures, 'swapped');
  mkdirSync(swapped);
  copyFileSync(join(examples, 'pic1.raw'), join(swapped, 'pic2.raw'));
  copyFileSync(join(examples, 'pic2.raw'), join(swapped, 'pic1.raw'));
  const odd = join(fixtures, 'odd');
  mkdirSync(odd);
  // A short file: the palette and 39,200 pixels arrive.
  writeFileSync(join(odd, 'pic2.raw'), readFileSync(join(examples, 'pic2.raw')).subarray(0, 40000));
  served = await harness.startPage(fixtures);
  server = served.server;
});

after(async () => {
  await served?.close();
  rmSync(fixtures, { recursive: true, force: true });
});

const open = (query) => harness.open(served, query);

describe('the page gives the native program\'s screen at every pass', () => {
  const cases = [
    { name: 'the default width', width: '', folder: () => examples },
    { name: 'width 1, 256 passes', width: '1', folder: () => examples },
    { name: 'width 100, three passes', width: '100', folder: () => examples },
    { name: 'a word read by its leading digits', width: '12abc', folder: () => examples },
    { name: 'two words: both ignored', width: '8 9', folder: () => examples },
    { name: 'pictures from a folder beside the page', width: '', pics: 'fixtures/swapped',
      folder: () => join(fixtures, 'swapped') },
    { name: 'a missing and a short picture', width: '40', pics: 'fixtures/odd',
      folder: () => join(fixtures, 'odd'), missing: 'pic1.raw' },
  ];
  for (const c of cases) {
    it(c.name, limit, async () => {
      const query = { speed: 'max' };
      if (c.width) query.width = c.width;
      if (c.pics) query.pics = c.pics;
      const { page, errors, warnings } = await open(query);
      await page.keyboard.press('Space');
      await waitForState(page, 'final-wait');
      const got = await framesDigests(page);
      const expected = recordedDigests(c.folder(), c.width ? c.width.split(' ') : []);
      assert.equal(got.length, expected.length, 'frames');
      const first = got.findIndex((digest, k) => digest !== expected[k]);
      assert.equal(first, -1, `frame ${first} differs`);
      await page.keyboard.press('Enter');
      await waitForState(page, 'ended');
      // The browser itself reports the picture that is not there; the page says nothing more.
      const missing = c.missing ? [`Failed to load resource: the server responded with a status of 404 (Not Found) (${server.url}${c.pics}/${c.missing})`] : [];
      assert.deepEqual(errors, missing);
      // The program says which picture it could not open, as on standard error natively.
      const told = warnings.filter((warning) => warning.includes('cannot open'));
      assert.deepEqual(told.map((warning) => warning.includes(`"${c.missing}"`)), c.missing ? [true] : []);
      await page.close();
    });
  }

  // Pictures of one's own, the pair the other way round, by either way the page takes them.
  const choices = {
    'chosen with the file picker': async (page) => {
      const input = await page.$('#files');
      await input.uploadFile(join(fixtures, 'swapped', 'pic1.raw'), join(fixtures, 'swapped', 'pic2.raw'));
    },
    'dropped on the page': async (page) => {
      await page.evaluate(async () => {
        const files = new DataTransfer();
        for (const name of ['pic1.raw', 'pic2.raw']) {
          const bytes = await (await fetch(`fixtures/swapped/${name}`)).arrayBuffer();
          files.items.add(new File([bytes], name));
        }
        document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true }));
      });
    },
  };
  for (const [how, choose] of Object.entries(choices)) {
    it(`pictures ${how}`, limit, async () => {
      const { page, errors } = await open({ speed: 'max' });
      await choose(page);
      await page.waitForFunction(() => document.getElementById('pictures').textContent.includes('your files'));
      await waitForState(page, 'banner');
      await page.evaluate(() => { window.bandsweepTest.frames = []; });
      await page.keyboard.press('Space');
      await waitForState(page, 'final-wait');
      assert.deepEqual(await framesDigests(page), recordedDigests(join(fixtures, 'swapped'), []));
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

describe('keys as the PC gives them', () => {
  it('an extended key at the first wait ends the final wait too', limit, async () => {
    const { page, errors } = await open({ speed: 'max', width: '256' });
    await page.keyboard.press('ArrowUp');
    await waitForState(page, 'ended');
    const states = await page.evaluate(() => window.bandsweepTest.states.map((s) => s.name));
    assert.deepEqual(states, ['banner', 'running', 'final-wait', 'ended']);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('a character key at the first wait leaves the final wait waiting', limit, async () => {
    const { page, errors } = await open({ speed: 'max', width: '256' });
    await page.keyboard.press('a');
    await waitForState(page, 'final-wait');
    await pause(300);
    assert.equal(await stateOf(page), 'final-wait');
    await page.keyboard.press('F1');
    await waitForState(page, 'ended');
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('a key pressed during the passes answers the final wait', limit, async () => {
    // A tenth of the pace: about four seconds of loading and passes.
    const { page, errors } = await open({ speed: '0.1', width: '256' });
    await page.keyboard.press('a');
    await waitForState(page, 'running');
    await pause(400);
    assert.equal(await stateOf(page), 'running');
    await page.keyboard.press('b');
    await waitForState(page, 'ended');
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('Alt+Enter toggles full screen and gives the program nothing', limit, async () => {
    const { page, errors } = await open({ speed: 'max', width: '256' });
    await page.keyboard.down('Alt');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Alt');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
    await pause(200);
    assert.equal(await stateOf(page), 'banner');
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('keys typed into the band width stay there; Enter starts the program with it', limit, async () => {
    const { page, errors } = await open({ speed: 'max' });
    await page.click('#width');
    await page.keyboard.type('256');
    assert.equal(await stateOf(page), 'banner');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => location.search.includes('width=256'));
    await waitForState(page, 'banner');
    await page.evaluate(() => { window.bandsweepTest.frames = []; });
    await page.keyboard.press('Space');
    await waitForState(page, 'final-wait');
    // One pass: the first picture, then the second.
    assert.equal(await page.evaluate(() => window.bandsweepTest.frames.length), 2);
    await page.keyboard.press('Space');
    await waitForState(page, 'ended');
    // Play again: the program from its start, the banner and a key wait.
    await page.click('#again');
    await waitForState(page, 'banner');
    assert.equal(await page.$eval('#text', (text) => text.textContent), "Brastel'96 == SUXX FOREVER");
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('the screen on the page', () => {
  it('keeps the emulated PC\'s pace and shows the screen at 4:3', limit, async () => {
    const { page, errors } = await open({});
    await page.keyboard.press('Space');
    await waitForState(page, 'final-wait');
    const states = await page.evaluate(() => window.bandsweepTest.states);
    const running = states.find((s) => s.name === 'running');
    const finalWait = states.find((s) => s.name === 'final-wait');
    const seconds = (finalWait.at - running.at) / 1000;
    const emulated = finalWait.emulated - running.emulated;
    // Never ahead of the emulated PC; behind it only by what a loaded machine costs.
    assert.ok(seconds >= emulated * 0.97, `${seconds} s for ${emulated} emulated seconds`);
    assert.ok(seconds <= emulated * 2 + 1, `${seconds} s for ${emulated} emulated seconds`);

    // The canvas shows the final screen, 4:3, each screen pixel's colour at its centre.
    const shown = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const context = canvas.getContext('2d');
      const at = (x, y) => [...context.getImageData(
        Math.floor((x + 0.5) * canvas.width / 320), Math.floor((y + 0.5) * canvas.height / 200), 1, 1).data];
      return { width: canvas.width, height: canvas.height, centre: at(160, 100), corner: at(3, 3) };
    });
    assert.ok(Math.abs(shown.width * 3 - shown.height * 4) <= 4, `${shown.width} x ${shown.height}`);
    const frames = await page.evaluate(() => window.bandsweepTest.frames.length);
    assert.ok(frames > 1);
    const final = await page.evaluate(() => [...window.bandsweepTest.frames.at(-1)]);
    const colourAt = (x, y) => {
      const index = final[800 + y * 320 + x];
      return [...final.slice(32 + 3 * index, 35 + 3 * index), 255];
    };
    assert.deepEqual(shown.centre, colourAt(160, 100));
    // Four bells, one after the other, a third of a second each.
    const bells = await page.evaluate(() => window.bandsweepTest.bellSeconds);
    assert.equal(bells.length, 1);
    assert.ok(Math.abs(bells[0] - 4 / 3) < 0.02, `${bells[0]} s of bells`);
    assert.deepEqual(shown.corner, colourAt(3, 3));
    assert.deepEqual(errors, []);
    await page.close();
  });
});
