// The page's CRT look: ?look=crt and the Look control, drawn by WebGL and, where the browser has no
// WebGL, by the 2D canvas alike; the sharp picture back as it was; an unknown look named.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import * as harness from './harness.mjs';
import { limit, waitForState } from './harness.mjs';

let served;
before(async () => { served = await harness.startPage(harness.examples); });
after(async () => { await served?.close(); });

const viewport = { width: 1000, height: 900 };

// The page at its final wait, its screen's pixels read back. withoutWebGL: as a browser without it.
async function finalScreen(query, { withoutWebGL = false } = {}) {
  const page = await served.browser.newPage();
  await page.setViewport(viewport);
  if (withoutWebGL) {
    await page.evaluateOnNewDocument(() => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind.startsWith('webgl') ? null : getContext.call(this, kind, ...rest);
      };
    });
  }
  await page.goto(`${served.server.url}?${new URLSearchParams({ speed: 'max', width: '256', ...query })}`);
  await waitForState(page, 'banner');
  await page.keyboard.press('x');
  await waitForState(page, 'final-wait');
  return { page, pixels: await pixelsOf(page) };
}

const pixelsOf = (page) => page.evaluate(() => {
  const canvas = document.getElementById('screen');
  const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
  return { width: canvas.width, height: canvas.height, data: Array.from(data) };
});

const linear = (byte) => {
  const v = byte / 255;
  return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
};
function meanLuminance({ data }) {
  let sum = 0;
  for (let k = 0; k < data.length; k += 4) {
    sum += 0.2126 * linear(data[k]) + 0.7152 * linear(data[k + 1]) + 0.0722 * linear(data[k + 2]);
  }
  return sum / (data.length / 4);
}
function meanDifference(a, b) {
  let sum = 0;
  for (let k = 0; k < a.data.length; k++) sum += Math.abs(a.data[k] - b.data[k]);
  return sum / a.data.length;
}

describe('the CRT look on the page', () => {
  it('draws the look by WebGL and without it alike, as bright as the sharp picture', limit, async () => {
    const sharp = await finalScreen({});
    const gl = await finalScreen({ look: 'crt' });
    const canvas2d = await finalScreen({ look: 'crt' }, { withoutWebGL: true });
    for (const { page } of [gl, canvas2d]) {
      assert.equal(await page.$eval('#look', (select) => select.value), 'crt');
    }
    assert.deepEqual([gl.pixels.width, gl.pixels.height], [sharp.pixels.width, sharp.pixels.height]);
    assert.ok(meanDifference(gl.pixels, sharp.pixels) > 4, 'the look differs from the sharp picture');
    assert.ok(meanDifference(gl.pixels, canvas2d.pixels) < 2,
      `WebGL and the 2D canvas: ${meanDifference(gl.pixels, canvas2d.pixels)}`);
    const ratio = meanLuminance(gl.pixels) / meanLuminance(sharp.pixels);
    assert.ok(ratio >= 0.75 && ratio <= 1.25, `brightness kept: ${ratio}`);
    for (const { page } of [sharp, gl, canvas2d]) await page.close();
  });

  it('the control switches the look without a new run, and the address follows', limit, async () => {
    const sharp = await finalScreen({});
    const { page } = await finalScreen({ look: 'crt' });
    await page.select('#look', 'sharp');
    assert.equal(await harness.stateOf(page), 'final-wait');
    assert.equal(new URL(page.url()).searchParams.get('look'), null);
    assert.deepEqual(await pixelsOf(page), sharp.pixels);
    await page.select('#look', 'crt');
    assert.equal(new URL(page.url()).searchParams.get('look'), 'crt');
    await Promise.all([page.close(), sharp.page.close()]);
  });

  it('an unknown look is the sharp one, and the page says so', limit, async () => {
    const sharp = await finalScreen({});
    const { page, pixels } = await finalScreen({ look: 'CRT' });
    assert.equal(await page.$eval('#look', (select) => select.value), 'sharp');
    assert.equal(await page.$eval('#notice', (notice) => notice.textContent),
      'look="CRT" is not understood (sharp or crt): using sharp');
    assert.deepEqual(pixels, sharp.pixels);
    await Promise.all([page.close(), sharp.page.close()]);
  });
});
