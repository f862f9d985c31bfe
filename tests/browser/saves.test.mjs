// The run saved from the page, against the native recorder: GIF, WebP and the final PNG the same
// bytes with the same options, through the script API and through the page's buttons; the MP4
// from its button as long as the native MP4, with picture and sound.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import * as harness from './harness.mjs';
import { examples, limit, record } from './harness.mjs';
import { describeMp4 } from './mp4_boxes.mjs';

const fixtures = mkdtempSync(join(tmpdir(), 'bandsweep-saves-'));
let served;

before(async () => {
  served = await harness.startPage(fixtures);
});

after(async () => {
  await served?.close();
  rmSync(fixtures, { recursive: true, force: true });
});

// The native recorder's file for the example pictures.
function nativeFile(name, flags) {
  const out = join(fixtures, name);
  execFileSync(record, ['-C', examples, '-o', out, ...flags]);
  return readFileSync(out);
}

// Saves from the page by its button, resolving to the file's bytes and type.
async function saveByButton(page, format) {
  await page.evaluate(() => {
    window.saved = new Promise((resolve) => { window.bandsweepTest.saved = resolve; });
  });
  await page.click(`[data-save="${format}"]`);
  return page.evaluate(async () => {
    const file = await window.saved;
    return { bytes: [...new Uint8Array(await file.arrayBuffer())], type: file.type, name: file.name };
  });
}

describe('GIF and WebP: the native recorder\'s bytes', () => {
  const cases = [
    { name: 'a GIF, the defaults', format: 'gif', options: {}, flags: [] },
    { name: 'a WebP, the defaults', format: 'webp', options: {}, flags: [] },
    { name: 'a GIF with every option', format: 'gif',
      options: { width: 100, size: '320x240', hold: 0.5, 'first-hold': 0, loop: 3, fps: 25 },
      flags: ['--size', '320x240', '--hold', '0.5', '--first-hold', '0', '--loop', '3', '--fps', '25', '100'] },
    { name: 'a WebP of the stored screen at 70 frames a second', format: 'webp',
      options: { raw: true, fps: 70, width: '12abc' }, flags: ['--raw', '--fps', '70', '12abc'] },
    { name: 'a GIF of the passes', format: 'gif',
      options: { raw: true, every: 'pass', hold: 1, loop: 3, width: 40 },
      flags: ['--raw', '--every', 'pass', '--hold', '1', '--loop', '3', '--', '40'] },
    { name: 'a WebP four times as fast, taken square by square', format: 'webp',
      options: { size: '960x720', fps: 30, speed: 4, every: 'square', 'first-hold': 0.5, width: 9 },
      flags: ['--size', '960x720', '--fps', '30', '--speed', '4', '--every', 'square', '--first-hold', '0.5', '--', '9'] },
    { name: 'a square GIF', format: 'gif', options: { frame: '1:1', width: 100 },
      flags: ['--frame', '1:1', '100'] },
    { name: 'a GIF whose sweep takes four seconds', format: 'gif', options: { duration: 4, width: 64 },
      flags: ['--duration', '4', '64'] },
    { name: 'a vertical WebP of a smaller picture', format: 'webp',
      options: { frame: '9:16', size: '320x240', every: 'pass' },
      flags: ['--frame', '9:16', '--size', '320x240', '--every', 'pass'] },
    // The pair, then the pair swapped: each run the program's own, joined as the native recorder
    // joins them.
    { name: 'a GIF there and back', format: 'gif', options: { 'there-and-back': true, hold: 0.5, width: 64 },
      flags: ['--there-and-back', '--hold', '0.5', '64'] },
    { name: 'a WebP there and back, pass by pass', format: 'webp',
      options: { 'there-and-back': true, every: 'pass', raw: true, width: 100 },
      flags: ['--there-and-back', '--every', 'pass', '--raw', '100'] },
  ];
  for (const c of cases) {
    it(c.name, limit, async () => {
      const { page, errors } = await harness.open(served, {});
      const made = await page.evaluate(async (format, options) => {
        const blob = await window.bandsweep.record(format, options);
        return [...new Uint8Array(await blob.arrayBuffer())];
      }, c.format, c.options);
      const expected = nativeFile(`${c.name.replace(/\W+/g, '-')}.${c.format}`, c.flags);
      assert.ok(Buffer.from(made).equals(expected), `${made.length} bytes against ${expected.length}`);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  it('the GIF button saves the native GIF of what the page plays', limit, async () => {
    const { page, errors } = await harness.open(served, { width: '64' });
    const saved = await saveByButton(page, 'gif');
    assert.equal(saved.name, 'bandsweep.gif');
    assert.equal(saved.type, 'image/gif');
    assert.ok(Buffer.from(saved.bytes).equals(nativeFile('button.gif', ['64'])));
    assert.equal(await page.$eval('#progress', (progress) => progress.hidden), true);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('there and back ticked, the WebP button saves the native file that comes back', limit, async () => {
    const { page, errors } = await harness.open(served, { width: '64' });
    await page.click('#there-and-back');
    const saved = await saveByButton(page, 'webp');
    assert.ok(Buffer.from(saved.bytes).equals(nativeFile('back.webp', ['--there-and-back', '64'])));
    assert.deepEqual(errors, []);
    await page.close();
  });

  // The Shape menu, as a person on a phone makes a square or an upright file for a platform.
  it('the Shape menu saves the native file on a canvas of that shape', limit, async () => {
    const { page, errors } = await harness.open(served, { width: '64' },
      { viewport: { width: 390, height: 844, isMobile: true, hasTouch: true } });
    for (const { shape, format } of [{ shape: '9:16', format: 'gif' }, { shape: '1:1', format: 'webp' },
      { shape: '16:9', format: 'png' }]) {
      await page.select('#frame', shape);
      const saved = await saveByButton(page, format);
      const native = nativeFile(`shape.${format}`, ['--frame', shape, '64']);
      assert.ok(Buffer.from(saved.bytes).equals(native), `${shape} ${format}`);
    }
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('saves made at once', () => {
  it('a GIF and a WebP asked for together on a page just opened: each the native recorder\'s file', limit, async () => {
    const { page, errors } = await harness.open(served, {});
    const options = { raw: true, fps: 10 };
    const made = await page.evaluate(async (small) => {
      const bytes = async (blob) => [...new Uint8Array(await blob.arrayBuffer())];
      const [gif, webp] = await Promise.all(['gif', 'webp'].map((format) => window.bandsweep.record(format, small)));
      return { gif: await bytes(gif), webp: await bytes(webp) };
    }, options);
    const flags = ['--raw', '--fps', '10'];
    assert.ok(Buffer.from(made.gif).equals(nativeFile('together.gif', flags)), 'the GIF');
    assert.ok(Buffer.from(made.webp).equals(nativeFile('together.webp', flags)), 'the WebP');
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('The final PNG: the native recorder\'s bytes', () => {
  const cases = [
    { name: 'the defaults', options: {}, flags: [] },
    { name: 'the CRT look at 960 x 720, width 7', options: { look: 'crt', size: '960x720', width: 7 },
      flags: ['--look', 'crt', '--size', '960x720', '7'] },
    { name: 'the screen\'s own pixels, three times', options: { scale: 3 }, flags: ['--scale', '3'] },
    { name: 'wide, with the CRT look', options: { frame: '16:9', look: 'crt' }, flags: ['--frame', '16:9', '--look', 'crt'] },
    { name: 'there and back: the first picture again', options: { 'there-and-back': true, width: 64 },
      flags: ['--there-and-back', '64'] },
  ];
  for (const c of cases) {
    it(c.name, limit, async () => {
      const { page, errors } = await harness.open(served, {});
      const made = await page.evaluate(async (options) => {
        const blob = await window.bandsweep.record('png', options);
        return { bytes: [...new Uint8Array(await blob.arrayBuffer())], type: blob.type };
      }, c.options);
      assert.equal(made.type, 'image/png');
      const expected = nativeFile(`final-${c.name.replace(/\W+/g, '-')}.png`, c.flags);
      assert.ok(Buffer.from(made.bytes).equals(expected), `${made.bytes.length} bytes against ${expected.length}`);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  it('the PNG button saves the final screen in the page\'s look', limit, async () => {
    const { page, errors } = await harness.open(served, { width: '64', look: 'crt' });
    const saved = await saveByButton(page, 'png');
    assert.equal(saved.name, 'bandsweep.png');
    assert.equal(saved.type, 'image/png');
    assert.ok(Buffer.from(saved.bytes).equals(nativeFile('button.png', ['--look', 'crt', '64'])));
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('The script API refuses what it is not given rightly, in its own words', () => {
  // [call, its arguments ('BLOB' stands for an empty Blob, in a list or an option too), the one
  // line it rejects with]
  const cases = [
    ['record', ['png', { look: 'green' }], 'look takes "sharp" or "crt", not "green"'],
    ['record', ['png', { size: '640x480', raw: true }], 'size, raw and scale/aspect each set the size: give one'],
    ['record', ['png', { scale: 11 }], 'scale takes a whole number from 1 to 10, not 11'],
    ['record', ['gif', { bogus: 1 }], 'no option "bogus" (a GIF takes every, fps, speed, size, raw, scale, aspect, first-hold, hold, loop, there-and-back, frame, duration)'],
    ['record', ['gif', { fristhold: 1 }], 'no option "fristhold" (a GIF takes every, fps, speed, size, raw, scale, aspect, first-hold, hold, loop, there-and-back, frame, duration)'],
    ['record', ['mp4', { speed: 2 }], 'an MP4 takes no speed option (it takes fps, size, raw, scale, aspect, first-hold, hold, there-and-back, frame, duration)'],
    ['record', ['png', { every: 'pass' }], 'a PNG takes no every option (it takes size, raw, scale, aspect, look, there-and-back, frame)'],
    ['record', ['gif', { look: 'crt' }], 'a GIF takes no look option (it takes every, fps, speed, size, raw, scale, aspect, first-hold, hold, loop, there-and-back, frame, duration)'],
    ['record', ['mp4', { loop: 2 }], 'an MP4 takes no loop option (it takes fps, size, raw, scale, aspect, first-hold, hold, there-and-back, frame, duration)'],
    ['record', ['gif', { loop: 'abc' }], 'loop takes a whole number from 0 to 65535, not "abc"'],
    ['record', ['gif', { loop: 2.5 }], 'loop takes a whole number from 0 to 65535, not 2.5'],
    ['record', ['webp', { 'first-hold': 700 }], 'first-hold takes 0 to 600 seconds, not 700'],
    ['record', ['gif', null], "record's options are an object, such as { width: 7 }"],
    ['record', ['gif', { pic1: 'a.raw' }], 'record: pic1 is a RAW picture (a Blob, an ArrayBuffer or a typed array) or null'],
    ['record', ['avi', {}], 'format "avi" is not one the page records (gif, webp, png or mp4)'],
    ['record', ['mp4', { every: 'pass' }], 'an MP4 takes no every option (it takes fps, size, raw, scale, aspect, first-hold, hold, there-and-back, frame, duration)'],
    ['record', ['gif', { 'there-and-back': 'yes' }], 'there-and-back takes true or false, not "yes"'],
    ['record', ['gif', { set: ['BLOB'] }], 'record: set is an array of 2 to 12 RAW pictures (Blobs, ArrayBuffers or typed arrays)'],
    ['record', ['gif', { set: ['BLOB', 'a.raw'] }], 'record: set is an array of 2 to 12 RAW pictures (Blobs, ArrayBuffers or typed arrays)'],
    ['record', ['gif', { set: ['BLOB', 'BLOB'], pic1: 'BLOB' }], 'record: a set takes the place of pic1 and pic2: give one or the other'],
    ['record', ['mp4', { set: ['BLOB', 'BLOB'], loop: 1 }], 'an MP4 takes no loop option (it takes fps, size, raw, scale, aspect, first-hold, hold, there-and-back, frame, duration)'],
    ['pair', [], 'pair takes two photos (Blobs or Files): the first is missing'],
    ['pair', ['BLOB'], 'pair takes two photos (Blobs or Files): the second is missing'],
    ['pair', ['a.jpg', 'b.jpg'], 'pair takes two photos (Blobs or Files): the first is not one'],
    ['pair', ['BLOB', 'BLOB', { Fit: 'contain' }], 'pair takes no option "Fit" (it takes fit, order, dither, palette)'],
    ['pair', ['BLOB', 'BLOB', { fit: 'fill' }], 'fit takes "cover", "contain" or "stretch", not "fill"'],
    ['pair', ['BLOB', 'BLOB', { dither: 1 }], 'dither takes false, true, "diffusion" or "ordered", not 1'],
    ['pair', ['BLOB', 'BLOB', { palette: 256 }], "palette is a name, or a palette file's text or bytes (a string, a Blob, an ArrayBuffer or a typed array)"],
    ['set', ['BLOB'], 'set takes an array of photos (Blobs or Files)'],
    ['set', [['BLOB', 'a.jpg']], 'set takes photos (Blobs or Files): number 2 is not one'],
    ['set', [[], { order: 'random' }], 'order takes "luma" or "none", not "random"'],
    ['play', [null], "play's options are an object, such as { width: 7 }"],
    ['play', [{ speeed: 2 }], 'play takes no option "speeed" (it takes pic1, pic2, width, speed)'],
  ];
  it('each case a rejection with its line, and nothing else goes wrong', limit, async () => {
    const { page, errors } = await harness.open(served, {});
    const refusals = await page.evaluate(async (calls) => {
      const said = [];
      for (const [call, args] of calls) {
        // A photo or a picture in a list, or among a call's options, as a Blob.
        const blob = (arg) => (arg === 'BLOB' ? new Blob([]) : arg);
        const blobs = (arg) => {
          if (Array.isArray(arg)) return arg.map(blob);
          if (arg && typeof arg === 'object') return Object.fromEntries(Object.entries(arg).map(([name, value]) => [name, blobs(value)]));
          return blob(arg);
        };
        const given = args.map(blobs);
        said.push(await window.bandsweep[call](...given).then(() => 'taken', (error) => error.message));
      }
      return said;
    }, cases.map(([call, args]) => [call, args]));
    assert.deepEqual(refusals, cases.map(([, , message]) => message));
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('Share', () => {
  it('where the browser shares files, a format\'s button makes the file and shares it, with no download', limit, async () => {
    const { page, errors } = await harness.open(served, { width: '256' });
    // A phone's browser: files can be shared, and the sheet takes them.
    await page.evaluate(() => {
      navigator.canShare = (data) => Array.isArray(data?.files) && data.files.length > 0;
      navigator.share = async (data) => { window.shared = data.files.map((file) => [file.name, file.type, file.size]); };
      window.bandsweepTest.downloaded = () => { window.downloaded = true; };
    });
    const button = '[data-save="webp"]';
    const made = page.evaluate(() => new Promise((resolve) => { window.bandsweepTest.saved = (file) => resolve(file.size); }));
    await page.click(button);
    // Busy while the file is made: a second tap makes nothing more.
    assert.equal(await page.$eval(button, (b) => b.disabled), true);
    const size = await made;
    await page.waitForFunction(() => window.shared);
    assert.deepEqual(await page.evaluate(() => window.shared), [['bandsweep.webp', 'image/webp', size]]);
    assert.equal(await page.evaluate(() => window.downloaded ?? false), false);
    await page.waitForSelector(`${button}:not([disabled])`);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('MP4', () => {
  it('the MP4 button saves H.264 and the bells, as long as the native MP4', limit, async () => {
    const { page, errors } = await harness.open(served, {});
    const saved = await saveByButton(page, 'mp4');
    assert.equal(saved.type, 'video/mp4');
    const ours = describeMp4(new Uint8Array(saved.bytes));
    const native = describeMp4(new Uint8Array(nativeFile('run.mp4', [])));
    assert.ok(Math.abs(ours.seconds - native.seconds) <= 0.15, `${ours.seconds} s against ${native.seconds} s`);
    assert.deepEqual(ours.tracks.map((track) => track.handler).sort(), ['soun', 'vide']);
    assert.deepEqual(errors, []);
    await page.close();
  });
});
