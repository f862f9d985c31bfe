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
    // A home screen's icons on every system: each loads as a picture of the size it states.
    const icons = await page.evaluate(async () => {
      const manifestUrl = document.querySelector('link[rel="manifest"]').href;
      const manifest = await (await fetch(manifestUrl)).json();
      return Promise.all(manifest.icons.map(async ({ src, sizes, purpose = 'any' }) => {
        const bitmap = await createImageBitmap(await (await fetch(new URL(src, manifestUrl))).blob());
        return { stated: sizes, loaded: `${bitmap.width}x${bitmap.height}`, purpose };
      }));
    });
    for (const icon of icons) assert.equal(icon.loaded, icon.stated);
    for (const size of ['192x192', '512x512']) assert.ok(icons.some((icon) => icon.stated === size && icon.purpose === 'any'), size);
    assert.ok(icons.some((icon) => icon.purpose === 'maskable'));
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
      // The JPEG decoder, which a pair of PNGs does not load, is kept too: without it a JPEG
      // would fall back to the browser's decoder and pair differently from the native pair.
      // So are the TIFF and HEIC decoders, the page's only roads for a TIFF and a HEIC.
      for (const decoder of ['cores/bandsweep-jpeg.wasm', 'cores/bandsweep-tiff.wasm', 'cores/bandsweep-heic.wasm']) {
        assert.equal(await page.evaluate(async (built) => (await fetch(built)).status,
          harness.built(decoder)), 200, decoder);
      }
      assert.deepEqual(errors, []);
    } finally {
      await served.close();
    }
  });
});
