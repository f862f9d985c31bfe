// The page's own controls and its address, on a phone and on a desktop: a tap is a key, the
// screen and the three things to do fit the display, what the address asks for is taken only when
// sound, a picture file of any size loads as on the PC, the script API plays as the controls do.
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, truncateSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import * as harness from './harness.mjs';
import { examples, framesDigests, limit, recordedDigests, stateOf, waitForState } from './harness.mjs';

const fixtures = mkdtempSync(join(tmpdir(), 'bandsweep-controls-'));
const swapped = join(fixtures, 'swapped');
const huge = join(fixtures, 'huge');
let served;

before(async () => {
  mkdirSync(swapped);
  copyFileSync(join(examples, 'pic1.raw'), join(swapped, 'pic2.raw'));
  copyFileSync(join(examples, 'pic2.raw'), join(swapped, 'pic1.raw'));
  // A first picture of 3 GB (sparse: it takes no room): too large for a browser to read whole.
  mkdirSync(huge);
  copyFileSync(join(swapped, 'pic1.raw'), join(huge, 'pic1.raw'));
  truncateSync(join(huge, 'pic1.raw'), 3 * 2 ** 30);
  copyFileSync(join(swapped, 'pic2.raw'), join(huge, 'pic2.raw'));
  served = await harness.startPage(fixtures);
});

after(async () => {
  await served?.close();
  rmSync(fixtures, { recursive: true, force: true });
});

const open = (query, options) => harness.open(served, query, options);
const box = (page, selector) => page.$eval(selector, (element) => {
  const { left, top, right, bottom } = element.getBoundingClientRect();
  return { left, top, right, bottom };
});
const noticeOf = (page) => page.$eval('#notice', (notice) => (notice.hidden ? '' : notice.textContent));

describe('a tap or a click on the screen is the Enter key, on any display', () => {
  const phone = { isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
  const cases = [
    { name: 'a phone held upright', viewport: { width: 390, height: 844, ...phone }, press: 'tap', stepsInView: true },
    { name: 'a phone on its side', viewport: { width: 844, height: 390, ...phone }, press: 'tap', stepsInView: false },
    { name: 'a desktop', viewport: { width: 1280, height: 800 }, press: 'click', stepsInView: true },
  ];
  for (const c of cases) {
    it(c.name, limit, async () => {
      const { page, errors } = await open({ speed: 'max', width: '256' }, { viewport: c.viewport });
      const { width, height } = c.viewport;
      const [text, monitor, hint, steps, settings] = await Promise.all(
        ['#text', '#monitor', '#hint', '.steps', '#settings'].map((selector) => box(page, selector)));
      // The text screen, the screen and the hint in view; nothing wider than the display.
      assert.ok(text.top >= 0 && hint.bottom <= height, `${JSON.stringify({ text, hint })} in ${height}`);
      assert.ok(monitor.right - monitor.left <= width && monitor.bottom <= height);
      assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), width);
      // The controls under the screen; the three things to do in view at once where there is room.
      assert.ok(steps.top >= monitor.bottom && settings.top >= monitor.bottom);
      if (c.stepsInView) assert.ok(steps.bottom <= height, `steps end at ${steps.bottom} of ${height}`);

      // Enter is a character key: the first ends the banner's wait, the second the final one.
      await page[c.press]('#monitor');
      await waitForState(page, 'final-wait');
      await page[c.press]('#monitor');
      await waitForState(page, 'ended');
      const states = await page.evaluate(() => window.bandsweepTest.states.map((s) => s.name));
      assert.deepEqual(states, ['banner', 'running', 'final-wait', 'ended']);

      await page[c.press]('#full');
      await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

describe('the address is taken only where the native program would take a setting', () => {
  // Pictures come from a folder of the page's own site, never from anywhere else.
  const folders = ['//127.0.0.2:9/', 'http://127.0.0.2:9/x', '/\t/127.0.0.2:9', '\\\\127.0.0.2:9',
    'data:,x', 'fixtures/../../../etc'];
  for (const folder of folders) {
    it(`pics=${JSON.stringify(folder)}`, limit, async () => {
      const { page, errors, requests } = await open({ speed: 'max', pics: folder });
      const origin = new URL(served.server.url).origin;
      const elsewhere = requests.filter((url) => new URL(url).origin !== origin);
      assert.deepEqual(elsewhere, []);
      const notice = await noticeOf(page);
      const climbs = folder.startsWith('fixtures/');
      if (climbs) {
        // Above the site's root is the root, as for any address: the site's own, if empty, folder.
        assert.equal(notice, '');
      } else {
        assert.equal(notice, `pics=${JSON.stringify(folder)} is not understood (a folder of this site, relative to the page): using examples`);
        assert.match(await page.$eval('#pictures', (p) => p.textContent), /^Pictures from examples \(pic1.raw: yes, pic2.raw: yes\)/);
      }
      assert.deepEqual(errors.filter((error) => !error.includes('404')), []);
      await page.close();
    });
  }

  // A speed the program does not understand is said on the page; the run takes 1.
  for (const speed of ['NaN', '-1', '0', '1e-300', 'x'.repeat(100)]) {
    it(`speed=${speed.slice(0, 12)}`, limit, async () => {
      const { page, errors } = await open({ speed });
      const shown = speed.length > 40 ? `${speed.slice(0, 40)}…` : speed;
      assert.equal(await noticeOf(page),
        `speed="${shown}" is not understood (a number from 0.01 to 1000, or max): using 1`);
      assert.equal(await page.$eval('#speed', (select) => select.value), '1');
      const labels = await page.$$eval('#speed option', (options) => options.map((o) => o.textContent));
      assert.ok(labels.every((label) => !/NaN|-1×|^0×/.test(label)), labels.join(', '));
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  it('a speed it understands joins the menu, with nothing said', limit, async () => {
    const { page, errors } = await open({ speed: '1e1' });
    assert.equal(await noticeOf(page), '');
    assert.equal(await page.$eval('#speed', (select) => select.selectedOptions[0].textContent), '10×');
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('pictures of one\'s own', () => {
  it('a file too large to read whole loads as its first 64,800 bytes', limit, async () => {
    const { page, errors } = await open({ speed: 'max' });
    const input = await page.$('#files');
    await input.uploadFile(join(huge, 'pic1.raw'), join(huge, 'pic2.raw'));
    await page.waitForFunction(() => document.getElementById('pictures').textContent.includes('your files'));
    await waitForState(page, 'banner');
    await page.evaluate(() => { window.bandsweepTest.frames = []; });
    await page.keyboard.press('Space');
    await waitForState(page, 'final-wait');
    assert.deepEqual(await framesDigests(page), recordedDigests(swapped, []));
    assert.equal(await noticeOf(page), '');
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('the script API', () => {
  it('play takes pictures, width and speed, and settles when the run ends', limit, async () => {
    const { page, errors } = await open({});
    const settled = page.evaluate(async () => {
      const bytes = async (name) => new Uint8Array(await (await fetch(`fixtures/swapped/${name}`)).arrayBuffer());
      const [pic1, pic2] = [await bytes('pic1.raw'), new Blob([await bytes('pic2.raw')])];
      window.bandsweepTest.frames = [];
      return window.bandsweep.play({ pic1, pic2, width: 100, speed: 'max' });
    });
    await page.waitForFunction(() => document.getElementById('pictures').textContent.includes('a script'));
    await waitForState(page, 'banner');
    await page.keyboard.press('Space');
    await waitForState(page, 'final-wait');
    assert.deepEqual(await framesDigests(page), recordedDigests(swapped, ['100']));
    await page.keyboard.press('Space');
    assert.equal(await settled, 'ended');
    // The controls show what the script chose.
    assert.deepEqual(await page.evaluate(() => [document.getElementById('width').value, document.getElementById('speed').value]),
      ['100', 'max']);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('play refuses a speed it does not understand and changes nothing', limit, async () => {
    const { page, errors } = await open({ speed: '2' });
    const refused = await page.evaluate(() => window.bandsweep.play({ speed: NaN, width: 3 })
      .then(() => 'played', (error) => `${error.name}: ${error.message}`));
    assert.equal(refused, 'RangeError: speed "NaN" is not understood (a number from 0.01 to 1000, or max)');
    assert.deepEqual(await page.evaluate(() => [document.getElementById('width').value, document.getElementById('speed').value]),
      ['', '2']);
    assert.equal(await stateOf(page), 'banner');
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('a run replaced by another settles as replaced', limit, async () => {
    const { page, errors } = await open({ speed: 'max' });
    const first = page.evaluate(() => window.bandsweep.play());
    await waitForState(page, 'banner');
    await page.evaluate(() => { window.bandsweep.play(); });
    assert.equal(await first, 'replaced');
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('the button says Play and plays the run at its banner; once a run has played, Play again starts afresh', limit, async () => {
    const { page, errors } = await open({ speed: 'max', width: '256' });
    const label = () => page.$eval('#again', (button) => button.textContent);
    assert.equal(await label(), 'Play');
    await page.click('#again');
    await waitForState(page, 'final-wait');
    assert.equal(await label(), 'Play again');
    await page.click('#again');
    await waitForState(page, 'banner');
    assert.equal(await label(), 'Play again');
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('embedded in another page', () => {
  it('shows the screen alone, filling its frame, and a tap plays', limit, async () => {
    const viewport = { width: 480, height: 360 };
    const { page, errors } = await open({ embed: '', speed: 'max', width: '256' }, { viewport });
    const visible = await page.evaluate(() => [...document.querySelectorAll('main > *')]
      .filter((element) => element.getClientRects().length > 0).map((element) => element.id));
    assert.deepEqual(visible, ['stage']);
    assert.deepEqual(await box(page, '#monitor'), { left: 0, top: 0, right: 480, bottom: 360 });
    await page.click('#monitor');
    await waitForState(page, 'final-wait');
    assert.equal(await page.$eval('#text', (text) => getComputedStyle(text).display), 'none');
    assert.deepEqual(errors, []);
    await page.close();
  });
});
