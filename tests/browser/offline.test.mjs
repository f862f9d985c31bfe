// The page kept for use without the network, and fit for a phone's home screen: once visited it
// loads, plays, converts photos and saves every format with its server gone; the browser finds
// nothing missing to install it; and no request ever leaves the page's own site.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import * as harness from './harness.mjs';
import { EVERY_ROAD_WORKS, everyRoad, limit, waitForState } from './harness.mjs';

const fixtures = mkdtempSync(join(tmpdir(), 'bandsweep-offline-'));
let served;

before(async () => {
  served = await harness.startPage(fixtures);
});

after(async () => {
  await served?.close();
  rmSync(fixtures, { recursive: true, force: true });
});

describe('the page kept and installable', () => {
  it('is installable: a manifest, an icon, a service worker', limit, async () => {
    const { page, errors, requests } = await harness.open(served, { speed: 'max' });
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    const client = await page.createCDPSession();
    const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const { errors: manifestErrors } = await client.send('Page.getAppManifest');
    assert.deepEqual(manifestErrors, []);
    const origin = new URL(served.server.url).origin;
    assert.deepEqual(requests.filter((url) => new URL(url).origin !== origin), []);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('loads and plays with its server gone, from the address it was opened at', limit, async () => {
    const { page, errors } = await harness.open(served, { speed: 'max', width: '100' });
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await served.server.close();
    await page.reload();
    await waitForState(page, 'banner');
    await page.keyboard.press('Space');
    await waitForState(page, 'final-wait');
    // The example pictures came too: three passes over them.
    assert.equal(await page.evaluate(() => window.bandsweepTest.frames.length), 4);
    assert.match(await page.$eval('#pictures', (p) => p.textContent), /pic1.raw: yes, pic2.raw: yes/);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('after a visit that only played, converts and saves offline', limit, async () => {
    const served = await harness.startPage(fixtures);
    try {
      const { page, errors } = await harness.open(served, { speed: 'max' });
      await page.keyboard.press('Space');
      await waitForState(page, 'final-wait');
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
      await served.server.close();
      await page.reload();
      await waitForState(page, 'banner');
      assert.deepEqual(await everyRoad(page), EVERY_ROAD_WORKS);
      assert.deepEqual(errors, []);
    } finally {
      await served.close();
    }
  });
});
