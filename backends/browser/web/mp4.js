// The run as an MP4, made in the browser: the frames of the run's animated WebP (the screen's own
// 320 x 200 pixels, timed as the recorder times them), each screen pixel an exact 5 x 6 block of
// a 1600 x 1200 H.264 picture as the native MP4's, and the four bells on a sound track, ringing as
// the final screen appears. The browser's own encoders (WebCodecs) do the work; the muxer loads
// with this module, when an MP4 is first asked for.
import {
  AudioSample, AudioSampleSource, BufferTarget, Mp4OutputFormat, Output, QUALITY_HIGH,
  VideoSample, VideoSampleSource, canEncodeAudio, canEncodeVideo,
} from './modules/muxer.js';

export const MP4_SIZE = { width: 1600, height: 1200 };
const AUDIO_SAMPLE_RATE = 48000;
const MICROSECONDS = 1e6;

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

// The audio codec for the bells: AAC where the browser encodes it, else Opus.
async function bellsCodec() {
  for (const codec of ['aac', 'opus']) {
    if (await canEncodeAudio(codec, { numberOfChannels: 1, sampleRate: AUDIO_SAMPLE_RATE })) return codec;
  }
  return null;
}

// webp: the run as an animated WebP of the screen's own pixels. bells(sampleRate): the bells'
// samples (signed 16-bit, mono). progress(done, total): as frames are encoded. Resolves to a Blob.
export async function makeMp4(webp, { bells, progress = () => {} }) {
  const decoder = new ImageDecoder({ data: await webp.arrayBuffer(), type: 'image/webp' });
  await decoder.tracks.ready;
  const frames = decoder.tracks.selectedTrack.frameCount;

  const target = new BufferTarget();
  const output = new Output({ format: new Mp4OutputFormat({ fastStart: 'in-memory' }), target });
  const video = new VideoSampleSource({ codec: 'avc', bitrate: QUALITY_HIGH, latencyMode: 'quality' });
  output.addVideoTrack(video);
  const audioCodec = await bellsCodec();
  const audio = audioCodec ? new AudioSampleSource({ codec: audioCodec, bitrate: QUALITY_HIGH }) : null;
  if (audio) output.addAudioTrack(audio);
  await output.start();

  const canvas = new OffscreenCanvas(MP4_SIZE.width, MP4_SIZE.height);
  const context = canvas.getContext('2d');
  context.imageSmoothingEnabled = false;
  let finalAt = 0;
  let end = 0;
  for (let index = 0; index < frames; ++index) {
    const { image } = await decoder.decode({ frameIndex: index });
    context.drawImage(image, 0, 0, MP4_SIZE.width, MP4_SIZE.height);
    const timestamp = image.timestamp / MICROSECONDS;
    const duration = (image.duration ?? 0) / MICROSECONDS;
    image.close();
    const sample = new VideoSample(canvas, { timestamp, duration });
    await video.add(sample);
    sample.close();
    finalAt = timestamp;
    end = timestamp + duration;
    progress(index + 1, frames);
  }
  decoder.close();
  video.close();

  if (audio) {
    // Silence, then the bells as the final screen appears, to the end of the video.
    const track = new Float32Array(Math.round(end * AUDIO_SAMPLE_RATE));
    const rung = await bells(AUDIO_SAMPLE_RATE);
    const at = Math.round(finalAt * AUDIO_SAMPLE_RATE);
    for (let k = 0; k < rung.length && at + k < track.length; ++k) track[at + k] = rung[k] / 32768;
    const sample = new AudioSample({
      data: track, format: 'f32', numberOfChannels: 1, sampleRate: AUDIO_SAMPLE_RATE, timestamp: 0,
    });
    await audio.add(sample);
    sample.close();
    audio.close();
  }
  await output.finalize();
  return new Blob([target.buffer], { type: 'video/mp4' });
}
