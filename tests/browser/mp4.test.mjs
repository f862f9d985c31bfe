// The page's MP4 against the native recorder's: made from the run's WebP as the recorder writes it
// at 60 frames a second, H.264 at 1600 x 1200 in TV range said to be BT.709 with the bells on an
// AAC sound track, no larger than the native MP4 and as long to within 0.15 s, its pictures
// decoded in time to be shown, its final screen the native final screen within the compression,
// its bells where the native ones ring. Runs joined (there and back, a set) as the native MP4
// joins them: as long, each run's bells at its own final screen, and that screen shown there.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import * as harness from './harness.mjs';
import { examples, limit, record, waitForState } from './harness.mjs';
import { describeMp4 } from './mp4_boxes.mjs';

const converter = process.env.BANDSWEEP_RAW;
const fixtures = mkdtempSync(join(tmpdir(), 'bandsweep-mp4-'));
// Three photos of their own shapes and colours, and the set bandsweep-raw makes of them in the
// order given (as the page makes it of photos picked).
const PHOTOS = ['dawn.png', 'noon.png', 'dusk.png'];
const SET = join(fixtures, 'set');
let served;

before(async () => {
  for (const [out, options] of [['run.webp', ['--fps', '60', '--raw']], ['run.mp4', []], ['final.png', ['--raw']]]) {
    execFileSync(record, ['-C', examples, '-o', join(fixtures, out), ...options]);
  }
  served = await harness.startPage(fixtures);
  const blank = await served.browser.newPage();
  const painted = await harness.paintPhotos(blank, [[400, 300, 30], [240, 360, 150], [500, 250, 270]]);
  PHOTOS.forEach((name, k) => writeFileSync(join(fixtures, name), Buffer.from(painted[k])));
  await blank.close();
  execFileSync(converter, ['set', ...PHOTOS.map((name) => join(fixtures, name)), '-o', SET, '--order', 'none']);
});

after(async () => {
  await served?.close();
  rmSync(fixtures, { recursive: true, force: true });
});

describe('the MP4 made in the page', () => {
  it('has the native MP4\'s length, picture and sound, and its final screen', limit, async () => {
    const { page, errors } = await harness.open(served, {});
    const made = await page.evaluate(async (mp4) => {
      const { makeMp4, whyNoMp4 } = await import(mp4);
      const why = await whyNoMp4();
      if (why) return { why };
      const webp = await (await fetch('fixtures/run.webp')).blob();
      let reported = 0;
      const blob = await makeMp4(webp, {
        progress: (done, total) => { reported = done === total ? total : reported; },
      });
      window.madeMp4 = blob;
      return { bytes: [...new Uint8Array(await blob.arrayBuffer())], type: blob.type, reported };
    }, harness.built('mp4.js'));
    assert.equal(made.why, undefined);
    assert.equal(made.type, 'video/mp4');
    assert.ok(made.reported > 0, 'progress up to the last frame');
    const ours = describeMp4(new Uint8Array(made.bytes));
    const native = describeMp4(new Uint8Array(readFileSync(join(fixtures, 'run.mp4'))));
    assert.ok(Math.abs(ours.seconds - native.seconds) <= 0.15, `${ours.seconds} s against ${native.seconds} s`);
    const video = ours.tracks.find((track) => track.handler === 'vide');
    const sound = ours.tracks.find((track) => track.handler === 'soun');
    const { decodeSteps, compositionOffsets, timescale, ...picture } = video;
    const bt709 = { primaries: 1, transfer: 1, matrix: 1, fullRange: false };
    assert.deepEqual(picture, { width: 1600, height: 1200, codedWidth: 1600, codedHeight: 1200, handler: 'vide', codec: 'avc1', colour: bt709 });
    const nativeBytes = readFileSync(join(fixtures, 'run.mp4')).length;
    assert.ok(made.bytes.length <= nativeBytes, `${made.bytes.length} B against the native ${nativeBytes} B`);
    // Each picture decoded after the one before it and shown no earlier than it is decoded (this
    // browser's encoder puts no picture out of order): decode times that drift ahead of the times
    // the pictures are shown are what libavformat reads as broken timestamps.
    assert.ok(decodeSteps.length > 0 && decodeSteps.every((step) => step > 0), 'decode times increase');
    const early = compositionOffsets.filter((offset) => offset < 0).length;
    assert.equal(early, 0, `${early} pictures shown before they are decoded`);
    assert.equal(sound?.codec, 'mp4a', `sound: ${JSON.stringify(sound)}`);

    // The final screen, at the middle of each 5 x 6 block, against the native final screen.
    const errorsBy = await page.evaluate(async () => {
      const video = document.createElement('video');
      video.muted = true;
      video.src = URL.createObjectURL(window.madeMp4);
      await new Promise((resolve, reject) => {
        video.onloadeddata = resolve;
        video.onerror = () => reject(new Error(`the video does not play: ${video.error?.message}`));
      });
      const final = await createImageBitmap(await (await fetch('fixtures/final.png')).blob());
      const screen = new OffscreenCanvas(320, 200).getContext('2d');
      screen.drawImage(final, 0, 0);
      const expected = screen.getImageData(0, 0, 320, 200).data;
      const canvas = new OffscreenCanvas(1600, 1200);
      const context = canvas.getContext('2d');
      const measure = () => {
        context.drawImage(video, 0, 0);
        const shown = context.getImageData(0, 0, 1600, 1200).data;
        let total = 0;
        let far = 0;
        for (let y = 0; y < 200; y++) {
          for (let x = 0; x < 320; x++) {
            for (let c = 0; c < 3; c++) {
              const error = Math.abs(shown[((6 * y + 3) * 1600 + 5 * x + 2) * 4 + c] - expected[(y * 320 + x) * 4 + c]);
              total += error;
              if (error >= 48) far += 1;
            }
          }
        }
        return { mean: total / (320 * 200 * 3), far: far / (320 * 200 * 3) };
      };
      // On a busy machine the element can report the seek done while it still hands out the frame
      // it showed before: look again, a few times, before taking the picture as the video's.
      let measured;
      for (let tries = 0; tries < 10; tries++) {
        video.currentTime = video.duration;
        await new Promise((resolve) => { video.onseeked = resolve; });
        measured = measure();
        if (measured.mean < 3) break;
        await new Promise((resolve) => setTimeout(resolve, 300));
      }
      return measured;
    });
    assert.ok(errorsBy.mean < 3, `mean error ${errorsBy.mean.toFixed(2)}`);
    // The browser's H.264 encoder smooths a lone screen pixel of a far colour more than the native
    // one does: a few such samples, no more.
    assert.ok(errorsBy.far < 0.001, `${(errorsBy.far * 100).toFixed(3)}% of samples off by 48 or more`);

    // The bells, as the browser decodes both sound tracks: heard from the same moment to within an
    // AAC frame (21 ms), and for as long.
    const bells = await page.evaluate(async () => {
      const heard = async (blob) => {
        const context = new OfflineAudioContext(1, 48000, 48000);
        const samples = (await context.decodeAudioData(await blob.arrayBuffer())).getChannelData(0);
        let first = -1;
        let last = -1;
        for (let k = 0; k < samples.length; k++) {
          if (Math.abs(samples[k]) < 0.05) continue;
          if (first < 0) first = k;
          last = k;
        }
        return { from: first / 48000, to: last / 48000 };
      };
      return { ours: await heard(window.madeMp4), native: await heard(await (await fetch('fixtures/run.mp4')).blob()) };
    });
    assert.ok(bells.native.from > 1, `native bells from ${bells.native.from} s`);
    assert.ok(Math.abs(bells.ours.from - bells.native.from) < 0.022, JSON.stringify(bells));
    assert.ok(Math.abs(bells.ours.to - bells.native.to) < 0.022, JSON.stringify(bells));
    assert.deepEqual(errors, []);
    await page.close();
  });

  // The page's MP4 follows the options as the native MP4 does: its length (the holds, the
  // duration), its size (on a canvas, the frame), the shape it states for its pixels (none is
  // square) and its frame rate.
  const videoOf = (bytes) => {
    const { codedWidth: width, codedHeight: height, pixelAspect = [1, 1], timescale, decodeSteps } =
      describeMp4(bytes).tracks.find((track) => track.handler === 'vide');
    const seconds = decodeSteps.reduce((sum, step) => sum + step, 0) / timescale;
    const shape = pixelAspect[0] / pixelAspect[1];
    return { width, height, shape, fps: timescale / Math.min(...decodeSteps), seconds };
  };
  for (const [options, flags] of [
    [{ hold: 0, 'first-hold': 0 }, ['--hold', '0', '--first-hold', '0']],
    [{ size: '320x240', fps: 30, hold: 0.5 }, ['--size', '320x240', '--fps', '30', '--hold', '0.5']],
    [{ scale: 2, aspect: true, fps: 25, 'first-hold': 3, hold: 4 },
      ['--scale', '2', '--aspect', '--fps', '25', '--first-hold', '3', '--hold', '4']],
    [{ scale: 1, fps: 30, hold: 0 }, ['--scale', '1', '--fps', '30', '--hold', '0']],
    [{ frame: '1:1', fps: 30, hold: 0 }, ['--frame', '1:1', '--fps', '30', '--hold', '0']],
    [{ duration: 2, fps: 30, hold: 0, 'first-hold': 0 }, ['--duration', '2', '--fps', '30', '--hold', '0', '--first-hold', '0']],
    // A first hold that ends half way between two frames: each screen on the native MP4's frame.
    [{ 'first-hold': 0.25, fps: 30, hold: 0.5 }, ['--first-hold', '0.25', '--fps', '30', '--hold', '0.5']],
  ]) {
    it(`record('mp4', ${JSON.stringify(options)}): the native MP4's length, size, pixel shape and rate`, limit, async () => {
      const out = join(fixtures, `options-${flags.join('')}.mp4`);
      execFileSync(record, ['-C', examples, '-o', out, ...flags]);
      const native = videoOf(new Uint8Array(readFileSync(out)));
      const { page, errors } = await harness.open(served, {});
      const made = await page.evaluate(async (given) => {
        const blob = await window.bandsweep.record('mp4', given);
        return [...new Uint8Array(await blob.arrayBuffer())];
      }, options);
      const ours = videoOf(new Uint8Array(made));
      assert.deepEqual({ width: ours.width, height: ours.height, shape: ours.shape, fps: ours.fps },
        { width: native.width, height: native.height, shape: native.shape, fps: native.fps });
      assert.ok(Math.abs(ours.seconds - native.seconds) <= 1 / native.fps + 1e-9,
        `${ours.seconds} s against ${native.seconds} s`);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

// Where the bells start ringing in an MP4's sound as the browser decodes it, in seconds: each
// onset after a quarter of a second of silence or more (a run's four bells come 33 ms apart; the
// cases hold each final screen longer than that after its bells). Run in the page.
async function bellOnsets(blob) {
  const context = new OfflineAudioContext(1, 48000, 48000);
  const samples = (await context.decodeAudioData(await blob.arrayBuffer())).getChannelData(0);
  const onsets = [];
  let lastSound = -48000;
  for (let k = 0; k < samples.length; k++) {
    if (Math.abs(samples[k]) < 0.05) continue;
    if (k - lastSound > 12000) onsets.push(k / 48000);
    lastSound = k;
  }
  return onsets;
}

// The screen a 1600 x 1200 MP4 shows at each of these moments (seconds), read at the middle of each
// 5 x 6 block: 320 x 200 x 3 samples a moment. Run in the page.
async function screensAt(blob, moments) {
  const video = document.createElement('video');
  video.muted = true;
  video.src = URL.createObjectURL(blob);
  await new Promise((resolve, reject) => {
    video.onloadeddata = resolve;
    video.onerror = () => reject(new Error(`the video does not play: ${video.error?.message}`));
  });
  const context = new OffscreenCanvas(1600, 1200).getContext('2d', { willReadFrequently: true });
  const screens = [];
  for (const at of moments) {
    // The seek is done once its frame is handed out: on a busy machine the element can report the
    // seek done while it still hands out the frame it showed before.
    const presented = new Promise((resolve) => video.requestVideoFrameCallback((_now, { mediaTime }) => resolve(mediaTime)));
    video.currentTime = at;
    await new Promise((resolve) => { video.onseeked = resolve; });
    await presented;
    context.drawImage(video, 0, 0);
    const shown = context.getImageData(0, 0, 1600, 1200).data;
    const screen = [];
    for (let y = 0; y < 200; y++) {
      for (let x = 0; x < 320; x++) {
        for (let c = 0; c < 3; c++) screen.push(shown[((6 * y + 3) * 1600 + 5 * x + 2) * 4 + c]);
      }
    }
    screens.push(screen);
  }
  URL.revokeObjectURL(video.src);
  return screens;
}

const meanError = (ours, native) => ours.reduce((sum, value, k) => sum + Math.abs(value - native[k]), 0) / ours.length;

// The page's MP4 (its bytes) against the native one's (a file): as long to within a frame, at the
// same size and rate, and each run's bells heard from the same moment to within an AAC frame
// (21 ms). Returns the onsets.
async function assertJoinedLikeNative(page, ours, nativeFile, runs) {
  const videoOf = (bytes) => {
    const { codedWidth: width, codedHeight: height, timescale, decodeSteps } =
      describeMp4(bytes).tracks.find((track) => track.handler === 'vide');
    return { width, height, fps: timescale / Math.min(...decodeSteps), seconds: decodeSteps.reduce((sum, step) => sum + step, 0) / timescale };
  };
  const nativeBytes = new Uint8Array(readFileSync(nativeFile));
  const [mine, native] = [videoOf(ours), videoOf(nativeBytes)];
  assert.deepEqual({ width: mine.width, height: mine.height, fps: mine.fps },
    { width: native.width, height: native.height, fps: native.fps });
  assert.ok(Math.abs(mine.seconds - native.seconds) <= 1 / native.fps + 1e-9, `${mine.seconds} s against ${native.seconds} s`);
  const onsets = await page.evaluate(async (find, oursBytes, nativeBytesGiven) => {
    const onsetsOf = new Function(`return ${find}`)();
    const blob = (bytes) => new Blob([new Uint8Array(bytes)], { type: 'video/mp4' });
    return { ours: await onsetsOf(blob(oursBytes)), native: await onsetsOf(blob(nativeBytesGiven)) };
  }, bellOnsets.toString(), [...ours], [...nativeBytes]);
  assert.equal(onsets.native.length, runs, `native bells: ${JSON.stringify(onsets)}`);
  assert.equal(onsets.ours.length, runs, JSON.stringify(onsets));
  onsets.ours.forEach((at, k) => assert.ok(Math.abs(at - onsets.native[k]) < 0.022, JSON.stringify(onsets)));
  return { onsets: onsets.native, fps: native.fps };
}

describe('the MP4 of runs joined, made in the page', () => {
  // [what, the script's options (set: the set's pictures in order), the native recorder's
  // arguments, the runs joined]. Each hold outlasts the bells (1.3 s), so that each run's are
  // heard apart.
  const setFiles = () => ['01.raw', '02.raw', '03.raw'].map((name) => `fixtures/set/${name}`);
  for (const [k, [what, options, flags, runs]] of [
    ['there and back', { 'there-and-back': true, fps: 30, hold: 1.5, 'first-hold': 0.5, width: 64 },
      ['-C', examples, '--there-and-back', '--fps', '30', '--hold', '1.5', '--first-hold', '0.5', '64'], 2],
    ['a set of three, there and back', { set: setFiles(), 'there-and-back': true, fps: 25, hold: 1.5, 'first-hold': 0, width: 128 },
      ['--set', SET, '--there-and-back', '--fps', '25', '--hold', '1.5', '--first-hold', '0', '128'], 3],
    ['a set of three', { set: setFiles(), hold: 1.5, 'first-hold': 0.25, fps: 30, width: 200 },
      ['--set', SET, '--hold', '1.5', '--first-hold', '0.25', '--fps', '30', '200'], 2],
  ].entries()) {
    it(`${what}: the native MP4's length, each run's bells at its own final screen`, limit, async () => {
      const out = join(fixtures, `joined-${k}.mp4`);
      execFileSync(record, ['-o', out, ...flags]);
      const { page, errors } = await harness.open(served, {});
      const made = await page.evaluate(async (given) => {
        const set = given.set && await Promise.all(given.set.map(async (file) => new Uint8Array(await (await fetch(file)).arrayBuffer())));
        const blob = await window.bandsweep.record('mp4', { ...given, ...(set && { set }) });
        return [...new Uint8Array(await blob.arrayBuffer())];
      }, options);
      const ours = new Uint8Array(made);
      const { onsets, fps } = await assertJoinedLikeNative(page, ours, out, runs);
      // Each run's final screen is on show as its bells start, as natively (half a frame on, so
      // that the moment is inside the frame in both).
      const moments = onsets.map((at) => at + 0.5 / fps);
      const screens = await page.evaluate(async (find, oursBytes, nativeBytes, at) => {
        const screensOf = new Function(`return ${find}`)();
        const blob = (bytes) => new Blob([new Uint8Array(bytes)], { type: 'video/mp4' });
        return { ours: await screensOf(blob(oursBytes), at), native: await screensOf(blob(nativeBytes), at) };
      }, screensAt.toString(), made, [...readFileSync(out)], moments);
      screens.ours.forEach((screen, k) => {
        const error = meanError(screen, screens.native[k]);
        assert.ok(error < 3, `run ${k + 1}'s final screen: mean error ${error.toFixed(2)}`);
      });
      // The runs' final screens differ, so a screen shown a run too early or late would not pass.
      assert.ok(meanError(screens.native[0], screens.native[1]) > 10, 'the runs end on different screens');
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  it('photos picked as a set: the MP4 button saves the chain, as bandsweep-record --set makes it', limit, async () => {
    const { page, errors } = await harness.open(served, { width: '128' });
    await (await page.$('#files')).uploadFile(...PHOTOS.map((name) => join(fixtures, name)));
    await page.waitForSelector('#order li:nth-child(3)');
    await waitForState(page, 'banner');
    await page.evaluate(() => {
      window.saved = new Promise((resolve) => { window.bandsweepTest.saved = resolve; });
    });
    await page.click('[data-save="mp4"]');
    // The file saved, or the line the page says instead.
    const saved = await page.evaluate(async () => {
      const refused = new Promise((resolve) => {
        const notice = document.getElementById('notice');
        new MutationObserver(() => { if (!notice.hidden) resolve(notice.textContent); })
          .observe(notice, { attributes: true, childList: true, characterData: true, subtree: true });
      });
      const file = await Promise.race([window.saved, refused]);
      if (typeof file === 'string') return { refused: file };
      return { type: file.type, name: file.name, bytes: [...new Uint8Array(await file.arrayBuffer())] };
    });
    assert.equal(saved.refused, undefined);
    assert.deepEqual({ type: saved.type, name: saved.name }, { type: 'video/mp4', name: 'bandsweep.mp4' });
    const out = join(fixtures, 'picked.mp4');
    execFileSync(record, ['--set', SET, '-o', out, '128']);
    await assertJoinedLikeNative(page, new Uint8Array(saved.bytes), out, 2);
    assert.deepEqual(errors, []);
    await page.close();
  });
});
