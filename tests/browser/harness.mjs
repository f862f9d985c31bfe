// What the page's browser tests share: the page served with fixtures beside it, a page opened and
// watched (console, errors, requests, passes), and the native recorder's frames to compare with.
//
// Environment: BANDSWEEP_SITE (the built page), BANDSWEEP_RECORD (the native bandsweep-record),
// BANDSWEEP_EXAMPLES (the example pictures). Without the page or puppeteer-core, the test is
// skipped (exit 77).
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { serve } from './static_server.mjs';

export const site = process.env.BANDSWEEP_SITE;
export const record = process.env.BANDSWEEP_RECORD;
export const examples = process.env.BANDSWEEP_EXAMPLES;
const here = dirname(fileURLToPath(import.meta.url));
if (!site || !existsSync(join(site, 'index.html'))) {
  console.log(`Skipped: no page built at ${site} (scripts/web --build-only builds it)`);
  process.exit(77);
}
if (!existsSync(join(here, 'node_modules', 'puppeteer-core'))) {
  console.log(`Skipped: no puppeteer-core (npm ci in ${here} installs it)`);
  process.exit(77);
}
const { launchBrowser } = await import('./browser.mjs');

// The site's files carry their contents' hashes in their names (see backends/browser): the
// build's map beside the site gives each by its source name, as a path from the page
// ('./photos.1f2e3d4c5b.js' for 'photos.js').
const namesFile = join(site, '..', 'site-names.json');
const names = existsSync(namesFile) ? JSON.parse(readFileSync(namesFile, 'utf8')) : {};
export const built = (name) => `./${names[name] ?? name}`;

// However a test goes wrong, it ends.
export const limit = { timeout: 120000 };

export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// PNG photos painted in the browser, one a [width, height, hue]: a gradient across two hues and a
// bar of a third, so each has colours of its own. The bytes, as arrays of numbers.
export const paintPhotos = (page, shapes) =>
  page.evaluate(async (shapes) => {
    const paint = async ([width, height, hue]) => {
      const canvas = new OffscreenCanvas(width, height);
      const context = canvas.getContext('2d');
      const gradient = context.createLinearGradient(0, 0, width, height);
      gradient.addColorStop(0, `hsl(${hue} 80% 25%)`);
      gradient.addColorStop(1, `hsl(${hue + 120} 70% 70%)`);
      context.fillStyle = gradient;
      context.fillRect(0, 0, width, height);
      context.fillStyle = `hsl(${hue + 60} 90% 50%)`;
      context.fillRect(width / 4, height / 4, width / 2, height / 8);
      const blob = await canvas.convertToBlob({ type: 'image/png' });
      return [...new Uint8Array(await blob.arrayBuffer())];
    };
    const photos = [];
    for (const shape of shapes) photos.push(await paint(shape));
    return photos;
  }, shapes);

// The page at / and the fixtures folder at /fixtures/, in a browser of its own. options: the
// site's folder (site, the built page unless told) and the static server's options (dates, types).
export async function startPage(fixtures, { site: folder = site, ...hosting } = {}) {
  const server = await serve({ '/': folder, '/fixtures/': fixtures }, hosting);
  const browser = await launchBrowser();
  return {
    server,
    browser,
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

// Opens the page with these address parameters, watching its console, its requests and its
// passes. options.viewport: puppeteer's viewport (a phone's, say); options.waitFor: the state to
// wait for (banner unless told); options.serviceWorkers: false for a browser without them.
export async function open({ browser, server }, query, { viewport, waitFor = 'banner', serviceWorkers = true } = {}) {
  const page = await browser.newPage();
  if (!serviceWorkers) {
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(Navigator.prototype, 'serviceWorker', { get: () => undefined });
    });
  }
  if (viewport) await page.setViewport(viewport);
  const errors = [];
  const warnings = [];
  const requests = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`${message.text()} (${message.location()?.url})`);
    if (message.type() === 'warn') warnings.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('requestfailed', (request) => {
    // A video element drops the range it was reading when it seeks, and the browser reports the
    // request as aborted: the element's own doing, not a failure.
    if (request.resourceType() === 'media' && request.failure()?.errorText === 'net::ERR_ABORTED') return;
    // Likewise a photo's preview let go before it had loaded (the pair was made first, on a busy
    // machine): the page's own blob, dropped on purpose.
    if (request.url().startsWith('blob:') && request.failure()?.errorText === 'net::ERR_ABORTED') return;
    errors.push(`${request.url()}: ${request.failure()?.errorText}`);
  });
  page.on('request', (request) => requests.push(request.url()));
  await page.evaluateOnNewDocument(() => {
    const widen = (v) => (v << 2) | (v >> 4);
    window.bandsweepTest = {
      frames: [],
      states: [],
      bellSeconds: [],
      // Frames as the recorder writes them: 32 zero bytes, the colour table widened to 8 bits,
      // the 64,000 indices. The first is the screen before the first pass.
      pass(ended, bandStart, screen) {
        if (!ended && this.frames.length > 0) return;
        const frame = new Uint8Array(32 + 768 + screen.memory.length);
        frame.set(screen.colours.map(widen), 32);
        frame.set(screen.memory, 800);
        this.frames.push(frame);
      },
      state(name, run) {
        this.states.push({ name, at: performance.now(), emulated: run.emulatedSeconds() });
      },
      bells(seconds) { this.bellSeconds.push(seconds); },
    };
  });
  await page.goto(`${server.url}?${new URLSearchParams(query)}`);
  if (waitFor) await waitForState(page, waitFor);
  return { page, errors, warnings, requests };
}

export const waitForState = (page, state, timeout = 60000) =>
  page.waitForSelector(`body[data-state="${state}"]`, { timeout });

export const stateOf = (page) => page.evaluate(() => document.body.dataset.state);

export async function framesDigests(page) {
  return page.evaluate(async () => Promise.all(window.bandsweepTest.frames.map(async (frame) => {
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', frame));
    return [...digest].map((b) => b.toString(16).padStart(2, '0')).join('');
  })));
}

// The native recorder's frames after every pass, by their digests.
export function recordedDigests(folder, words) {
  const out = mkdtempSync(join(tmpdir(), 'bandsweep-frames-'));
  try {
    execFileSync(record, ['-C', folder, '-o', out, '--every', 'pass', ...words]);
    return readdirSync(out).sort().map((name) =>
      createHash('sha256').update(readFileSync(join(out, name))).digest('hex'));
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}

// In the page: what saving and converting ask of the network. Two photos painted in the page
// become a pair; the run is saved as a (small) GIF and as the final PNG; the MP4's module loads.
// Resolves to what each gave, or the line it failed with.
// The PNG, a picture of the final screen, takes no frame rate.
export const SMALL = { raw: true, fps: 10 };
const SMALL_PNG = { raw: true };
export async function everyRoad(page, { mp4 = true } = {}) {
  return page.evaluate(async (small, smallPng, mp4Module, withMp4) => {
    const outcome = (promise) => promise.then((value) => value, (error) => `failed: ${error.message}`);
    const photo = async (colour) => {
      const canvas = new OffscreenCanvas(64, 48);
      const context = canvas.getContext('2d');
      context.fillStyle = colour;
      context.fillRect(0, 0, 64, 48);
      return new File([await canvas.convertToBlob({ type: 'image/png' })], `${colour}.png`);
    };
    const head = async (blob) => String.fromCharCode(...new Uint8Array(await blob.slice(0, 4).arrayBuffer()));
    const pair = await outcome(window.bandsweep.pair(await photo('#48c'), await photo('#c84'))
      .then(({ pic1, pic2 }) => `${pic1.length} + ${pic2.length} bytes`));
    const gif = await outcome(window.bandsweep.record('gif', small).then(head));
    const png = await outcome(window.bandsweep.record('png', smallPng).then(head));
    const result = { pair, gif, png };
    if (withMp4) result.mp4 = await outcome(import(mp4Module).then((module) => typeof module.makeMp4));
    return result;
  }, SMALL, SMALL_PNG, built('mp4.js'), mp4);
}
export const EVERY_ROAD_WORKS = { pair: '64800 + 64800 bytes', gif: 'GIF8', png: '\x89PNG', mp4: 'function' };
export const WITHOUT_MP4 = Object.fromEntries(Object.entries(EVERY_ROAD_WORKS).filter(([road]) => road !== 'mp4'));
