// The run as an MP4, made in the browser: the frames of the run's animated WebP (the screen's own
// 320 x 200 pixels, timed as the recorder times them at MP4_FPS), each screen pixel an exact 5 x 6
// block of a 1600 x 1200 H.264 picture in TV range as the native MP4's, and the four bells on an AAC sound
// track, ringing as the final screen appears. The browser's own video encoder (WebCodecs) makes
// the pictures; the sound needs no encoder in the browser: the bells come as the native
// recorder's AAC encoder made them at the page's build (modules/bells.js), placed at their moment
// between packets of silence. The muxer and the bells load with this module, when an MP4 is first
// asked for.
import { BELLS_AAC } from './modules/bells.js';
import {
  BufferTarget, EncodedAudioPacketSource, EncodedPacket, Mp4OutputFormat, Output, QUALITY_HIGH,
  VideoSample, VideoSampleSource, canEncodeVideo,
} from './modules/muxer.js';

export const MP4_SIZE = { width: 1600, height: 1200 };
const SCREEN = { width: 320, height: 200 };
// The video's frame rate, as the native MP4's by default (the most video platforms take): the
// WebP it is made from is recorded at this rate, so every frame starts at one of its ticks.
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
export async function whyNoMp4() {
  if (typeof VideoEncoder === 'undefined' || typeof ImageDecoder === 'undefined') {
    return 'This browser has no video encoder for pages (WebCodecs): save a GIF or WebP instead.';
  }
  if (!(await canEncodeVideo('avc', MP4_SIZE))) {
    return 'This browser cannot encode H.264 video: save a GIF or WebP instead.';
  }
  return '';
}

// A screen of 320 x 200 RGBA pixels as a 1600 x 1200 I420 picture in TV range by the BT.709
// matrix, each screen pixel a 5 x 6 block; each colour sample the mean of the two screen pixels
// its 2 x 2 block may straddle across (5 is odd; 6 is even, so rows never straddle).
function toI420(rgba) {
  const { width, height } = MP4_SIZE;
  const [blockWidth, blockHeight] = [width / SCREEN.width, height / SCREEN.height];
  const y = new Uint8Array(SCREEN.width * SCREEN.height);
  const cb = new Float32Array(SCREEN.width * SCREEN.height);
  const cr = new Float32Array(SCREEN.width * SCREEN.height);
  for (let k = 0; k < SCREEN.width * SCREEN.height; k++) {
    const [r, g, b] = [rgba[4 * k] / 255, rgba[4 * k + 1] / 255, rgba[4 * k + 2] / 255];
    const luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    y[k] = Math.round(16 + 219 * luma);
    cb[k] = 224 * ((b - luma) / 1.8556);
    cr[k] = 224 * ((r - luma) / 1.5748);
  }
  const frame = new Uint8Array((width * height * 3) / 2);
  for (let row = 0; row < height; row++) {
    const from = Math.floor(row / blockHeight) * SCREEN.width;
    const to = frame.subarray(row * width, (row + 1) * width);
    for (let x = 0; x < SCREEN.width; x++) to.fill(y[from + x], x * blockWidth, (x + 1) * blockWidth);
  }
  const [chromaWidth, chromaHeight] = [width / 2, height / 2];
  const u = frame.subarray(width * height, width * height + chromaWidth * chromaHeight);
  const v = frame.subarray(width * height + chromaWidth * chromaHeight);
  for (let row = 0; row < chromaHeight; row++) {
    const from = Math.floor((2 * row) / blockHeight) * SCREEN.width;
    for (let column = 0; column < chromaWidth; column++) {
      const left = from + Math.floor((2 * column) / blockWidth);
      const right = from + Math.floor((2 * column + 1) / blockWidth);
      u[row * chromaWidth + column] = Math.round(128 + (cb[left] + cb[right]) / 2);
      v[row * chromaWidth + column] = Math.round(128 + (cr[left] + cr[right]) / 2);
    }
  }
  return frame;
}

const base64Bytes = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));

// The sound track: silence, the bells heard from finalAt (seconds) on, silence to end; whole AAC
// frames, the bells starting at the frame nearest finalAt.
async function addBells(audio, finalAt, end) {
  const { sampleRate, frameSamples, bellsFrom } = BELLS_AAC;
  const frameSeconds = frameSamples / sampleRate;
  const silence = base64Bytes(BELLS_AAC.silence);
  const bells = BELLS_AAC.packets.map(base64Bytes);
  const first = Math.max(0, Math.round(finalAt / frameSeconds) - bellsFrom);
  const count = Math.max(Math.round(end / frameSeconds), first + bells.length);
  const meta = {
    decoderConfig: {
      codec: AAC_CODEC, numberOfChannels: 1, sampleRate, description: base64Bytes(BELLS_AAC.config),
    },
  };
  for (let k = 0; k < count; ++k) {
    const data = k >= first && k < first + bells.length ? bells[k - first] : silence;
    await audio.add(new EncodedPacket(data, 'key', (k * frameSamples) / sampleRate, frameSeconds),
      k === 0 ? meta : undefined);
  }
  audio.close();
}

// webp: the run as an animated WebP of the screen's own pixels at MP4_FPS. progress(done, total):
// as frames are encoded. settings: the encoder's, in place of VIDEO_SETTINGS' (for measuring them).
// Resolves to a Blob.
//
// One sample at every tick, in a timescale of ticks: a screen held for several ticks is repeated
// (a repeat costs the encoder little), and only the final screen is one long sample. The muxer
// begins the decode times of each new group of pictures at least the group before's last step
// after its last picture; where that step was longer than the one to the new group (a held
// screen, then one tick), every later picture would be decoded after the time it is shown, which
// players and ffmpeg take for broken timing. With every step one tick, each picture is decoded at
// the time it is shown.
export async function makeMp4(webp, { progress = () => {}, settings = {} } = {}) {
  const decoder = new ImageDecoder({ data: await webp.arrayBuffer(), type: 'image/webp' });
  await decoder.tracks.ready;
  const frames = decoder.tracks.selectedTrack.frameCount;

  const target = new BufferTarget();
  const output = new Output({ format: new Mp4OutputFormat({ fastStart: 'in-memory' }), target });
  const video = new VideoSampleSource({ ...VIDEO_SETTINGS, ...settings });
  output.addVideoTrack(video, { frameRate: MP4_FPS });
  const audio = new EncodedAudioPacketSource('aac');
  output.addAudioTrack(audio);
  await output.start();

  const context = new OffscreenCanvas(SCREEN.width, SCREEN.height).getContext('2d', { willReadFrequently: true });
  const tick = (microseconds) => Math.round((microseconds * MP4_FPS) / MICROSECONDS);
  let from = 0;
  let to = 0;
  for (let index = 0; index < frames; ++index) {
    const { image } = await decoder.decode({ frameIndex: index });
    context.drawImage(image, 0, 0);
    const picture = toI420(context.getImageData(0, 0, SCREEN.width, SCREEN.height).data);
    from = tick(image.timestamp);
    to = Math.max(from + 1, tick(image.timestamp + (image.duration ?? 0)));
    image.close();
    const step = index === frames - 1 ? to - from : 1;
    for (let at = from; at < to; at += step) {
      const sample = new VideoSample(picture, {
        format: 'I420', codedWidth: MP4_SIZE.width, codedHeight: MP4_SIZE.height, colorSpace: COLOUR_SPACE,
        timestamp: at / MP4_FPS, duration: step / MP4_FPS,
      });
      await video.add(sample);
      sample.close();
    }
    progress(index + 1, frames);
  }
  decoder.close();
  video.close();

  await addBells(audio, from / MP4_FPS, to / MP4_FPS);
  await output.finalize();
  return new Blob([target.buffer], { type: 'video/mp4' });
}
