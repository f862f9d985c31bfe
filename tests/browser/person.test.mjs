// The page as a person meets it, on a phone and a desktop: the keyboard reaches every control and
// gives the program keys only from its screen; no state is a dead end (a tap after the end, full
// screen, embedded); the screen is never a black box (a screenshot of each state is looked at);
// a tap while loading is kept; slow frames keep the run's pace; photos show at once, in the order
// picked; axe-core finds nothing serious in any state.
//
// BANDSWEEP_SCREENSHOTS: a folder to keep each state's screenshot in, to look at.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import * as harness from './harness.mjs';
import { examples, limit, stateOf, waitForState } from './harness.mjs';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const fixtures = mkdtempSync(join(tmpdir(), 'bandsweep-person-'));
const shots = process.env.BANDSWEEP_SCREENSHOTS;
let served;
// A blank page to read screenshots back in: the page's own rules let it fetch nothing but itself.
// Opened first, as a new page would take the display from a page in full screen.
let blank;

const phone = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const desktop = { width: 1280, height: 800 };

before(async () => {
  mkdirSync(join(fixtures, 'empty'));
  writeFileSync(join(fixtures, 'pic1.raw'), readFileSync(join(examples, 'pic1.raw')));
  served = await harness.startPage(fixtures);
  blank = await served.browser.newPage();
  // Two photos of different shapes, a landscape and a portrait.
  const painted = await harness.paintPhotos(blank, [[400, 300, 20], [240, 360, 200]]);
  writeFileSync(join(fixtures, 'lake.png'), Buffer.from(painted[0]));
  writeFileSync(join(fixtures, 'tower.png'), Buffer.from(painted[1]));
});

after(async () => {
  await served?.close();
  rmSync(fixtures, { recursive: true, force: true });
});

const open = (query, options) => harness.open(served, query, options);
const focused = (page) => page.evaluate(() => document.activeElement?.id || document.activeElement?.dataset.save || document.activeElement?.tagName);
const coverText = (page) => page.$eval('#cover-action', (p) => (p.checkVisibility() ? p.textContent : ''));

// No serious or critical violation axe-core finds on the page as it stands.
async function assertAccessible(page, where) {
  await page.evaluate(axeSource);
  const violations = await page.evaluate(async () => (await window.axe.run(document))
    .violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
  assert.deepEqual(violations, [], where);
}

// A screenshot of the screen as it stands: it must not be a black, empty box (at least minLit of
// its pixels brighter than near-black: a picture, or at least words on black).
async function assertNotBlack(page, name, minLit = 0.05) {
  const clip = await page.$eval('#monitor', (monitor) => {
    const { x, y, width, height } = monitor.getBoundingClientRect();
    return { x, y, width, height };
  });
  // Within the display as it stands, which keeps the page in full screen.
  const png = await page.screenshot({ clip, encoding: 'base64', captureBeyondViewport: false });
  if (shots) writeFileSync(join(shots, `${name.replace(/[^\w ,=-]+/g, '_')}.png`), Buffer.from(png, 'base64'));
  const lit = await blank.evaluate(async (data) => {
    const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${data}`)).blob());
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const pixels = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let count = 0;
    for (let k = 0; k < pixels.length; k += 4) if (pixels[k] + pixels[k + 1] + pixels[k + 2] > 60) ++count;
    return count / (pixels.length / 4);
  }, png);
  assert.ok(lit > minLit, `${name}: ${(lit * 100).toFixed(1)}% of the screen lit`);
}

describe('the keyboard', () => {
  it('Tab at the banner moves the focus through every control and never reaches the program', limit, async () => {
    const { page, errors } = await open({ speed: 'max', width: '256' }, { viewport: desktop });
    assert.equal(await focused(page), 'monitor');
    assert.equal(await page.$eval('#monitor', (screen) => screen.getAttribute('aria-label')),
      'The program\'s screen: at its banner, the example to play');
    const keysSaid = () => page.$eval('.keys-badge', (badge) => badge.checkVisibility());
    assert.equal(await keysSaid(), true);
    const visited = [];
    for (let k = 0; k < 14; ++k) {
      await page.keyboard.press('Tab');
      visited.push(await focused(page));
      // Off the screen, the screen no longer says it has the keys.
      if (k === 0) assert.equal(await keysSaid(), false);
    }
    assert.equal(await stateOf(page), 'banner');
    for (const id of ['again', 'files', 'swap', 'fit', 'gif', 'webp', 'save-mp4', 'png', 'width', 'speed', 'look', 'full']) {
      if (id === 'swap') continue; // enabled once there are pictures of one's own
      assert.ok(visited.includes(id), `${id} not reached: ${visited.join(', ')}`);
    }
    // Shift+Tab goes back; Enter on the Play button presses it, and the focus stays there.
    await page.focus('#again');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.equal(await focused(page), 'monitor');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await waitForState(page, 'final-wait');
    assert.equal(await focused(page), 'again');
    // Space on it now plays again, from the banner.
    await page.keyboard.press('Space');
    await waitForState(page, 'banner');
    assert.equal(await focused(page), 'again');
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('axe-core finds no serious or critical violation at the banner, after the end, embedded', limit, async () => {
    for (const viewport of [phone, desktop]) {
      const { page, errors } = await open({ speed: 'max', width: '256' }, { viewport });
      await assertAccessible(page, 'banner');
      await page.keyboard.press('ArrowUp');
      await waitForState(page, 'ended');
      await assertAccessible(page, 'ended');
      assert.deepEqual(errors, []);
      await page.close();
    }
    const { page } = await open({ embed: '', speed: 'max' }, { viewport: { width: 480, height: 360 } });
    await assertAccessible(page, 'embedded');
    await page.close();
  });
});

describe('no dead ends, and never a black box', () => {
  const cases = [
    { name: 'a phone, a tap', viewport: phone, press: (page) => page.tap('#monitor') },
    { name: 'a desktop, a click', viewport: desktop, press: (page) => page.click('#monitor') },
    { name: 'a desktop, a key', viewport: desktop, press: (page) => page.keyboard.press('x') },
  ];
  for (const c of cases) {
    it(`${c.name} on the screen after the end plays again`, limit, async () => {
      const { page, errors } = await open({ speed: 'max', width: '256' }, { viewport: c.viewport });
      assert.match(await coverText(page), /^Tap to play the example/);
      await assertNotBlack(page, `${c.name} banner`);
      await page.keyboard.press('ArrowUp');
      await waitForState(page, 'ended');
      assert.equal(await coverText(page), 'Tap to play again');
      await assertNotBlack(page, `${c.name} ended`);
      await c.press(page);
      // Played again: the banner passed at once, the passes through to the final wait.
      await waitForState(page, 'final-wait');
      const states = await page.evaluate(() => window.bandsweepTest.states.map((s) => s.name));
      assert.deepEqual(states, ['banner', 'running', 'final-wait', 'ended', 'banner', 'running', 'final-wait']);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  it('full screen shows the banner and the end as the page does, with a way out', limit, async () => {
    const { page, errors } = await open({ speed: 'max', width: '256' }, { viewport: phone });
    await page.tap('#full');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
    assert.match(await page.$eval('#text', (text) => text.textContent), /\S/);
    await assertNotBlack(page, 'full screen banner');
    await page.tap('#monitor');
    await waitForState(page, 'final-wait');
    await page.tap('#monitor');
    await waitForState(page, 'ended');
    await assertNotBlack(page, 'full screen ended');
    await assertAccessible(page, 'full screen');
    // Over the screen, in the page's top layer: tapped where it shows.
    const leave = await page.$eval('#leave-full', (button) => {
      const { x, y, width, height } = button.getBoundingClientRect();
      return { x: x + width / 2, y: y + height / 2, seen: button.checkVisibility() };
    });
    assert.ok(leave.seen);
    await page.touchscreen.tap(leave.x, leave.y);
    await page.waitForFunction(() => !document.fullscreenElement);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('embedded: "tap to play", and it plays again after the end', limit, async () => {
    const viewport = { width: 480, height: 360 };
    const { page, errors } = await open({ embed: '', speed: 'max', width: '256' }, { viewport });
    assert.match(await coverText(page), /^Tap to play/);
    await assertNotBlack(page, 'embedded banner');
    await page.click('#monitor');
    await waitForState(page, 'final-wait');
    await page.click('#monitor');
    await waitForState(page, 'ended');
    await assertNotBlack(page, 'embedded ended');
    await page.click('#monitor');
    await waitForState(page, 'final-wait');
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('pictures that are not there, or a folder not taken, are said on the screen', limit, async () => {
    const cases = [
      { pics: 'fixtures/empty', said: 'No pic1.raw and no pic2.raw in fixtures/empty: the screen stays black.' },
      { pics: 'fixtures', said: 'No pic2.raw in fixtures: that one stays black.' },
      { pics: '//127.0.0.2:9/', said: 'pics="//127.0.0.2:9/" is not understood (a folder of this site, relative to the page): using examples' },
    ];
    for (const c of cases) {
      const { page } = await open({ speed: 'max', pics: c.pics }, { viewport: desktop });
      assert.equal(await page.$eval('#cover-note', (p) => (p.checkVisibility() ? p.textContent : '')), c.said);
      assert.match(await coverText(page), /^Tap to play/);
      // No picture to show: words on black, never a black box.
      await assertNotBlack(page, `pics=${c.pics}`, 0.01);
      await page.close();
    }
  });
});

describe('loading', () => {
  it('a tap while the page loads starts the run when it is ready', limit, async () => {
    // A first visit: nothing kept by an earlier one.
    const context = await served.browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(phone);
    // The program arrives late, as on a slow link: only once the tap has been made and answered,
    // however long a busy machine takes over the steps before it.
    let programArrives;
    const tapped = new Promise((resolve) => { programArrives = resolve; });
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      // The program's module, by its name with or without the content hash the build gives it.
      if (/\/bandsweep(\.[0-9a-f]+)?\.wasm$/.test(request.url())) {
        tapped.then(() => request.continue());
      } else request.continue();
    });
    await page.goto(`${served.server.url}?speed=max&width=256`, { waitUntil: 'domcontentloaded' });
    await page.waitForSelector('#monitor');
    assert.equal(await stateOf(page), undefined);
    await assertNotBlack(page, 'loading', 0.01);
    await page.tap('#monitor');
    assert.match(await coverText(page), /^Loading… your tap starts the run/);
    programArrives();
    await waitForState(page, 'final-wait');
    await context.close();
  });
});

describe('storage refused', () => {
  // As where a browser blocks a framed page's storage: the fit is not kept, and all else works.
  it('the page plays and the fit menu works', limit, async () => {
    const page = await served.browser.newPage();
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'localStorage', {
        get() { throw new DOMException('The access is denied for this document.', 'SecurityError'); },
      });
    });
    await page.goto(`${served.server.url}?speed=max&width=256`);
    await waitForState(page, 'banner');
    await page.select('#fit', 'contain');
    await page.keyboard.press('ArrowUp');
    await waitForState(page, 'ended');
    await page.close();
  });
});

describe('slow frames keep the pace', () => {
  // Other work in every animation frame of the page, as on a busy phone.
  for (const busyMs of [100, 250]) {
    it(`${busyMs} ms of other work in every frame`, limit, async () => {
      const page = await served.browser.newPage();
      await page.evaluateOnNewDocument((ms) => {
        const busy = () => {
          const until = performance.now() + ms;
          while (performance.now() < until) { /* other work */ }
          requestAnimationFrame(busy);
        };
        requestAnimationFrame(busy);
        window.bandsweepTest = {
          states: [],
          state(name, run) { this.states.push({ name, at: performance.now(), emulated: run.emulatedSeconds() }); },
        };
      }, busyMs);
      await page.goto(`${served.server.url}?width=16`);
      await waitForState(page, 'banner');
      await page.keyboard.press('x');
      await waitForState(page, 'final-wait');
      const states = await page.evaluate(() => window.bandsweepTest.states);
      const running = states.find((s) => s.name === 'running');
      const finalWait = states.find((s) => s.name === 'final-wait');
      const seconds = (finalWait.at - running.at) / 1000;
      const emulated = finalWait.emulated - running.emulated;
      // Within 5% of the PC's time, give or take the one frame of other work in progress at the end
      // (on a loaded machine the page gets the processor in turns).
      assert.ok(seconds >= emulated * 0.95 && seconds <= emulated * 1.05 + busyMs / 1000,
        `${seconds} s for ${emulated} emulated seconds`);
      await page.close();
    });
  }

  // A hidden page is a stall, however short: the run goes on from where it was, not racing.
  it('a page hidden for 700 ms is not made up for', limit, async () => {
    const page = await served.browser.newPage();
    await page.evaluateOnNewDocument(() => {
      let hidden = false;
      Object.defineProperty(Document.prototype, 'hidden', { get: () => hidden });
      const tell = (now) => {
        hidden = now;
        document.dispatchEvent(new Event('visibilitychange'));
      };
      // Hidden, and no frame meanwhile, as a browser does with a tab in the background.
      window.hideFor = (ms) => requestAnimationFrame(() => {
        tell(true);
        const until = performance.now() + ms;
        while (performance.now() < until) { /* hidden */ }
        tell(false);
      });
      window.bandsweepTest = {
        states: [],
        state(name, run) { this.states.push({ name, at: performance.now(), emulated: run.emulatedSeconds() }); },
      };
    });
    await page.goto(`${served.server.url}?width=16`);
    await waitForState(page, 'banner');
    await page.keyboard.press('x');
    await waitForState(page, 'running');
    await harness.pause(1000);
    await page.evaluate(() => window.hideFor(700));
    await waitForState(page, 'final-wait');
    const states = await page.evaluate(() => window.bandsweepTest.states);
    const running = states.find((s) => s.name === 'running');
    const finalWait = states.find((s) => s.name === 'final-wait');
    const seconds = (finalWait.at - running.at) / 1000;
    const emulated = finalWait.emulated - running.emulated;
    assert.ok(seconds >= emulated + 0.6, `${seconds} s for ${emulated} emulated seconds`);
    await page.close();
  });

  it('the CRT look falls back to the 2D drawing when WebGL cannot keep up', limit, async () => {
    const page = await served.browser.newPage();
    await page.evaluateOnNewDocument(() => {
      // WebGL drawn by software on a machine without a GPU: 150 ms a frame.
      const drawArrays = WebGLRenderingContext.prototype.drawArrays;
      WebGLRenderingContext.prototype.drawArrays = function (...args) {
        const until = performance.now() + 150;
        while (performance.now() < until) { /* drawing */ }
        return drawArrays.apply(this, args);
      };
    });
    await page.goto(`${served.server.url}?look=crt`);
    await waitForState(page, 'banner');
    await page.keyboard.press('x');
    await waitForState(page, 'final-wait');
    await page.waitForFunction(() => document.getElementById('screen').dataset.drawn === '2d');
    await page.close();
  });
});

describe('photos that feel finished', () => {
  // The colour indices of the screen before the first pass: the picture shown first.
  const firstShown = async (page) => {
    await page.evaluate(() => { window.bandsweepTest.frames = []; });
    await page.tap('#monitor');
    await waitForState(page, 'final-wait');
    return page.evaluate(() => [...window.bandsweepTest.frames[0].subarray(800)]);
  };
  // The pair the converter makes of the two photos, as picked.
  const pairOf = (page, names, fit) => page.evaluate(async (names, fit) => {
    const photos = await Promise.all(names.map(async (name) => (await fetch(`fixtures/${name}`)).blob()));
    const { pic1, pic2 } = await window.bandsweep.pair(photos[0], photos[1], { fit, order: 'none' });
    return [[...pic1.subarray(800)], [...pic2.subarray(800)]];
  }, names, fit);

  it('shown at once, played in the order picked, swapped, fitted whole and the fit kept', limit, async () => {
    const { page, errors } = await open({ speed: 'max', width: '256' }, { viewport: phone });
    const input = await page.$('#files');
    const photoShown = page.waitForFunction(() => !document.getElementById('cover-photo').hidden,
      { polling: 'mutation' });
    // The name later in the alphabet picked first.
    await input.uploadFile(join(fixtures, 'tower.png'), join(fixtures, 'lake.png'));
    await photoShown;
    await page.waitForFunction(() => document.getElementById('pictures').textContent.includes('your photos'));
    await waitForState(page, 'banner');
    assert.equal(await coverText(page), 'Tap to play your photos');
    assert.match(await page.$eval('#hint', (p) => p.textContent), /to play your photos\.$/);
    assert.equal(await page.$eval('#play-what', (span) => span.textContent), 'your photos');
    await assertNotBlack(page, 'photos picked');
    await assertAccessible(page, 'photos picked');
    const [tower, lake] = await pairOf(page, ['tower.png', 'lake.png'], 'cover');
    assert.deepEqual(await firstShown(page), tower);

    await page.tap('#swap');
    await waitForState(page, 'banner');
    assert.deepEqual(await firstShown(page), lake);

    // The whole photo: the pair made again, in the order as swapped, and kept for the next visit.
    await page.select('#fit', 'contain');
    await page.waitForFunction(() => document.body.dataset.state === 'banner' && !document.getElementById('cover-photo').checkVisibility());
    const [lakeWhole] = await pairOf(page, ['lake.png', 'tower.png'], 'contain');
    assert.notDeepEqual(lakeWhole, lake);
    assert.deepEqual(await firstShown(page), lakeWhole);
    await page.reload();
    await waitForState(page, 'banner');
    assert.equal(await page.$eval('#fit', (select) => select.value), 'contain');
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('a RAW picture and a photo together are refused, saying what it takes', limit, async () => {
    const { page, errors } = await open({ speed: 'max' }, { viewport: desktop });
    await (await page.$('#files')).uploadFile(join(fixtures, 'lake.png'), join(fixtures, 'pic1.raw'));
    await page.waitForSelector('#notice:not([hidden])');
    assert.equal(await page.$eval('#notice', (notice) => notice.textContent),
      'Give 2 to 12 photos, or the RAW pictures pic1.raw and pic2.raw, not both (1 RAW file and 1 photo given): nothing changed.');
    assert.match(await page.$eval('#pictures', (p) => p.textContent), /^Pictures from examples/);
    assert.deepEqual(errors, []);
    await page.close();
  });
});
