// The page's pace against the emulated PC's clock: plays paced runs in Debian's chromium and
// prints, for each, the real time from the first key to the bells beside the emulated time; then
// the default run with other work taking 50 to 250 ms of every animation frame (a busy page, a slow
// phone), and with the CRT look.
// Needs the built page (scripts/web --build-only) and npm ci in tests/browser.
//   node bench/web/pace.mjs
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from '../../tests/browser/browser.mjs';
import { serve } from '../../tests/browser/static_server.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const runs = [
  { label: 'default width', query: '' },
  { label: 'width 256 (one pass)', query: 'width=256' },
  { label: 'width 4 (64 passes)', query: 'width=4' },
  { label: 'default width, speed 2', query: 'speed=2' },
  ...[50, 100, 150, 250].map((busy) => ({ label: `default width, ${busy} ms of other work a frame`, query: '', busy })),
  { label: 'default width, CRT look', query: 'look=crt' },
];

const server = await serve({ '/': join(root, 'build-web', 'site') });
const browser = await launchBrowser();
try {
  console.log('| run | real | emulated / speed |\n|---|---|---|');
  for (const { label, query, busy = 0 } of runs) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument((ms) => {
      const work = () => {
        const until = performance.now() + ms;
        while (performance.now() < until) { /* other work */ }
        requestAnimationFrame(work);
      };
      if (ms > 0) requestAnimationFrame(work);
      window.bandsweepTest = {
        states: {},
        state(name, run) { this.states[name] = [performance.now() / 1000, run.emulatedSeconds()]; },
      };
    }, busy);
    await page.goto(`${server.url}?${query}`);
    await page.waitForSelector('body[data-state="banner"]');
    await page.keyboard.press('Space');
    await page.waitForSelector('body[data-state="final-wait"]', { timeout: 300000 });
    const states = await page.evaluate(() => window.bandsweepTest.states);
    const speed = Number(new URLSearchParams(query).get('speed') ?? 1);
    const real = states['final-wait'][0] - states.running[0];
    const emulated = (states['final-wait'][1] - states.running[1]) / speed;
    console.log(`| ${label} | ${real.toFixed(2)} s | ${emulated.toFixed(2)} s |`);
    await page.close();
  }
} finally {
  await browser.close();
  await server.close();
}
