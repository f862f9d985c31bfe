// The run as an MP4, made in the browser: the frames of the run's animated WebP (the screen's own
// 320 x 200 pixels, timed as the recorder times them at MP4_FPS), each screen pixel an exact 5 x 6
// block of a 1600 x 1200 H.264 picture in TV range as the native MP4's, and the four bells on an AAC sound
// track, ringing as the final screen appears (and as each earlier run's final screen appears, in a
// recording that joins several runs). The browser's own video encoder (WebCodecs) makes
// the pictures; the sound needs no encoder in the browser: the bells come as the native
// recorder's AAC encoder made them at the page's build (modules/bells.js), placed at their moment
// between packets of silence. The muxer and the bells load with this module, when an MP4 is first
// asked for.
import { ASPECT_HEIGHT, ASPECT_WIDTH } from './monitor.js';
import { BELLS_AAC } from './modules/bells.js';
import {
  BufferTarget, EncodedAudioPacketSource, EncodedPacket, Mp4OutputFormat, Output, QUALITY_HIGH,
  VideoSample, VideoSampleSource, canEncodeVideo,
} from './modules/muxer.js';

// The video's size and frame rate when none is asked for, as the native MP4's: the WebP it is
// made from is recorded at the video's rate, so every frame starts at one of its ticks.
export const MP4_SIZE = { width: 1600, height: 1200 };
const SCREEN = { width: 320, height: 200 };
export const MP4_FPS = 60;
// The browser's H.264 encoder, set for a screen of flat colours in sharp blocks that seldom moves
// (bench/web/mp4_settings.mjs measured the choices): told it is text, and with one key frame for
// the whole run, as the native MP4 has; a key frame every few seconds costs a tenth of the file
// and blurs the picture.
const VIDEO_SETTINGS = {
  codec: 'avc', bitrate: QUALITY_HIGH, latencyMode: 'quality', contentHint: 'text', keyFrameInterval: 3600,
};
// TV range and BT.709 throughout, as the native MP4 says it is: the pictures go to the encoder as
// yuv420p already in that form, so a player that reads no colour description still shows them
// right.
const COLOUR_SPACE = { primaries: 'bt709', transfer: 'bt709', matrix: 'bt709', fullRange: false };
const MICROSECONDS = 1e6;
// AAC-LC, as the native MP4's sound.
const AAC_CODEC = 'mp4a.40.2';

// Why this browser cannot make the MP4, or '' when it can.
export async function whyNoMp4({ canvasWidth: width = MP4_SIZE.width, canvasHeight: height = MP4_SIZE.height } = {}) {
  if (typeof VideoEncoder === 'undefined' || typeof ImageDecoder === 'undefined') {
    return 'This browser has no video encoder for pages (WebCodecs): save a GIF or WebP instead.';
  }
  if (!(await canEncodeVideo('avc', { width, height }))) {
    return 'This browser cannot encode H.264 video: save a GIF or WebP instead.';
  }
  return '';
}

// A screen of 320 x 200 RGBA pixels as a width x height I420 picture in TV range by the BT.709
// matrix, each video pixel the screen pixel under it (as the native MP4 enlarges, nearest pixel),
// each colour sample the mean of the screen pixels under its 2 x 2 block; on a black canvas of
// canvasWidth x canvasHeight, at the native MP4's place (the middle, on even pixels, so that no
// colour sample straddles the edge).
function toI420(rgba, width, height, canvasWidth = width, canvasHeight = height) {
  const pixels = SCREEN.width * SCREEN.height;
  const y = new Uint8Array(pixels);
  const cb = new Float32Array(pixels);
  const cr = new Float32Array(pixels);
  for (let k = 0; k < pixels; k++) {
    const [r, g, b] = [rgba[4 * k] / 255, rgba[4 * k + 1] / 255, rgba[4 * k + 2] / 255];
    const luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    y[k] = Math.round(16 + 219 * luma);
    cb[k] = 224 * ((b - luma) / 1.8556);
    cr[k] = 224 * ((r - luma) / 1.5748);
  }
  const column = Array.from({ length: width }, (_, x) => Math.floor((x * SCREEN.width) / width));
  const row = Array.from({ length: height }, (_, v) => Math.floor((v * SCREEN.height) / height) * SCREEN.width);
  const [chromaWidth, chromaHeight] = [Math.ceil(width / 2), Math.ceil(height / 2)];
  const [canvasChromaWidth, canvasChromaHeight] = [Math.ceil(canvasWidth / 2), Math.ceil(canvasHeight / 2)];
  const left = Math.floor((canvasWidth - width) / 2) & ~1;
  const top = Math.floor((canvasHeight - height) / 2) & ~1;
  const lumaBytes = canvasWidth * canvasHeight;
  const chromaBytes = canvasChromaWidth * canvasChromaHeight;
  const frame = new Uint8Array(lumaBytes + 2 * chromaBytes);
  frame.fill(16, 0, lumaBytes);  // black
  frame.fill(128, lumaBytes);
  for (let v = 0; v < height; v++) {
    const to = (top + v) * canvasWidth + left;
    for (let x = 0; x < width; x++) frame[to + x] = y[row[v] + column[x]];
  }
  const u = frame.subarray(lumaBytes, lumaBytes + chromaBytes);
  const w = frame.subarray(lumaBytes + chromaBytes);
  for (let v = 0; v < chromaHeight; v++) {
    const [above, below] = [row[2 * v], row[Math.min(2 * v + 1, height - 1)]];
    const to = (top / 2 + v) * canvasChromaWidth + left / 2;
    for (let x = 0; x < chromaWidth; x++) {
      const [l, r] = [column[2 * x], column[Math.min(2 * x + 1, width - 1)]];
      const [a, b, c, d] = [above + l, above + r, below + l, below + r];
      u[to + x] = Math.round(128 + (cb[a] + cb[b] + cb[c] + cb[d]) / 4);
      w[to + x] = Math.round(128 + (cr[a] + cr[b] + cr[c] + cr[d]) / 4);
    }
  }
  return frame;
}

const base64Bytes = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));

// The sound track: silence to end (seconds), and the bells heard from each moment of ringAt
// (seconds, in order) on; whole AAC frames, each ringing starting at the frame nearest its moment.
// Where a ringing comes before the one before has died away, it takes over from there, as the
// native sound track's later bells are written over the earlier.
async function addBells(audio, ringAt, end) {
  const { sampleRate, frameSamples, bellsFrom } = BELLS_AAC;
  const frameSeconds = frameSamples / sampleRate;
  const silence = base64Bytes(BELLS_AAC.silence);
  const bells = BELLS_AAC.packets.map(base64Bytes);
  const firsts = ringAt.map((at) => Math.max(0, Math.round(at / frameSeconds) - bellsFrom));
  const count = Math.max(Math.round(end / frameSeconds), ...firsts.map((first) => first + bells.length));
  const packets = new Array(count).fill(silence);
  for (const first of firsts) packets.splice(first, bells.length, ...bells);
  const meta = {
    decoderConfig: {
      codec: AAC_CODEC, numberOfChannels: 1, sampleRate, description: base64Bytes(BELLS_AAC.config),
    },
  };
  for (let k = 0; k < count; ++k) {
    await audio.add(new EncodedPacket(packets[k], 'key', (k * frameSamples) / sampleRate, frameSeconds),
      k === 0 ? meta : undefined);
  }
  audio.close();
}

// webp: the run as an animated WebP of the screen's own pixels at fps. width, height: the
// picture's size; canvasWidth, canvasHeight: the video's, the picture in its middle on black
// (frame). progress(done, total): as frames are encoded. encoder: the encoder's settings, in place of
// VIDEO_SETTINGS' (for measuring them). earlierBells: a joined recording's earlier runs' bells
// ({ count, timeNs }: the time in nanoseconds their run's final screen appeared, as the recorder
// times the frames), each rung from the video frame nearest that time, as the native MP4 rings
// them; the program rings its four bells at the end of every run, the ones the page's sound
// holds. screenTimesNs: each of the WebP's screens' time in nanoseconds as the recorder gave it,
// so that each starts at the video frame it starts at in the native MP4 (a WebP keeps a time to
// the millisecond, which rounds to the other frame where it is half way between two). Resolves to
// a Blob.
//
// One sample at every tick, in a timescale of ticks: a screen held for several ticks is repeated
// (a repeat costs the encoder little), and only the final screen is one long sample. The muxer
// begins the decode times of each new group of pictures at least the group before's last step
// after its last picture; where that step was longer than the one to the new group (a held
// screen, then one tick), every later picture would be decoded after the time it is shown, which
// players and ffmpeg take for broken timing. With every step one tick, each picture is decoded at
// the time it is shown.
export async function makeMp4(webp, {
  fps = MP4_FPS, width = MP4_SIZE.width, height = MP4_SIZE.height, canvasWidth = width,
  canvasHeight = height, progress = () => {}, encoder = {}, earlierBells = [], screenTimesNs = null,
} = {}) {
  // Shown at 4:3 whatever the picture's size, as the native MP4 says: a picture of the screen's
  // own 320 x 200 pixels is stretched to 320 x 240. The muxer states the pixels' shape from the
  // size to show them at. On a canvas the picture is 4:3 already, and the pixels square.
  const onCanvas = canvasWidth !== width || canvasHeight !== height;
  const shown = onCanvas ? { displayWidth: canvasWidth, displayHeight: canvasHeight }
    : { displayWidth: width, displayHeight: (width * ASPECT_HEIGHT) / ASPECT_WIDTH };
  const decoder = new ImageDecoder({ data: await webp.arrayBuffer(), type: 'image/webp' });
  await decoder.tracks.ready;
  const frames = decoder.tracks.selectedTrack.frameCount;

  const target = new BufferTarget();
  const output = new Output({ format: new Mp4OutputFormat({ fastStart: 'in-memory' }), target });
  const video = new VideoSampleSource({ ...VIDEO_SETTINGS, ...encoder });
  output.addVideoTrack(video, { frameRate: fps });
  const audio = new EncodedAudioPacketSource('aac');
  output.addAudioTrack(audio);
  await output.start();

  const context = new OffscreenCanvas(SCREEN.width, SCREEN.height).getContext('2d', { willReadFrequently: true });
  const tick = (microseconds) => Math.round((microseconds * fps) / MICROSECONDS);
  // A screen's first video frame: from its time to the nanosecond where the recorder gave it, as
  // the native MP4 rounds it, else from the WebP's milliseconds.
  const exact = screenTimesNs?.length === frames;
  const frameOf = (index, image) => (exact ? Math.floor((screenTimesNs[index] * fps + 5e8) / 1e9) : tick(image.timestamp));
  // The screen from video frame start to end, one sample a frame (step 1) or one long sample.
  const put = async ({ picture }, start, end, step) => {
    for (let at = start; at < end; at += step) {
      const sample = new VideoSample(picture, {
        format: 'I420', codedWidth: canvasWidth, codedHeight: canvasHeight, ...shown, colorSpace: COLOUR_SPACE,
        timestamp: at / fps, duration: step / fps,
      });
      await video.add(sample);
      sample.close();
    }
  };
  // The native MP4's schedule (backends/record/screen_schedule.h): every screen lasts a frame at
  // least; one that would last less gives way to the screen after it, which starts a frame after
  // the screen before at the earliest.
  let current = null;  // { picture, rgba, at }: shown from at; how long is not known yet
  let next = null;  // to follow it, from at at the earliest
  const same = (a, b) => a.every((value, k) => value === b[k]);
  let holdFrames = 1;
  for (let index = 0; index < frames; ++index) {
    const { image } = await decoder.decode({ frameIndex: index });
    context.drawImage(image, 0, 0);
    const rgba = context.getImageData(0, 0, SCREEN.width, SCREEN.height).data;
    const screen = { picture: toI420(rgba, width, height, canvasWidth, canvasHeight), rgba };
    const at = frameOf(index, image);
    if (index === frames - 1) holdFrames = Math.max(1, tick(image.duration ?? 0));
    image.close();
    if (!current) {
      current = { ...screen, at };
    } else {
      if (next && at >= next.at + 1) {
        await put(current, current.at, next.at, 1);
        [current, next] = [next, null];
      }
      if (!next) {
        next = { ...screen, at: Math.max(at, current.at + 1) };
      } else {
        next = { ...screen, at: next.at };
        if (same(next.rgba, current.rgba)) next = null;
      }
    }
    progress(index + 1, frames);
  }
  if (next) {
    await put(current, current.at, next.at, 1);
    current = next;
  }
  // As the native MP4's: the final screen stays while the bells ring, however short the hold.
  const from = current.at;
  const to = from + Math.max(holdFrames, Math.ceil(BELLS_AAC.seconds * fps));
  await put(current, from, to, to - from);
  decoder.close();
  video.close();

  const earlier = earlierBells.map(({ timeNs }) => Math.round((timeNs * fps) / 1e9) / fps);
  await addBells(audio, [...earlier, from / fps], to / fps);
  await output.finalize();
  return new Blob([target.buffer], { type: 'video/mp4' });
}
