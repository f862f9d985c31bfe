// The run recorded as a file, in the page: GIF and WebP by the recorder's own encoders, the same
// bytes as bandsweep-record makes from the same pictures and options; MP4 from the WebP with the
// browser's video encoder (see mp4.js). The work runs in the cores' worker.
import { runCore } from './cores.js';

// The recorder's options by their long names, with its defaults; fps's default and most are each
// format's.
const DEFAULTS = { size: '640x480', raw: false, hold: 2, 'first-hold': 1, loop: 0 };
const FPS = { gif: { fps: 50, most: 50 }, webp: { fps: 50, most: 90 } };
const MP4_FPS = 70;
export const TYPES = { gif: 'image/gif', webp: 'image/webp', mp4: 'video/mp4' };

function pictureSize(size, raw) {
  if (raw) return { width: 320, height: 200 };
  const match = /^(\d+)x(\d+)$/.exec(String(size));
  if (!match) throw new RangeError(`size ${JSON.stringify(size)} is not understood (WIDTHxHEIGHT, as 640x480)`);
  return { width: Number(match[1]), height: Number(match[2]) };
}

// An animation of the run. files: Map of pic1.raw and pic2.raw; words: the command line.
async function animation(kind, files, words, options, progress) {
  const settings = { ...DEFAULTS, fps: FPS[kind].fps, ...options };
  const fps = Number(settings.fps);
  if (!Number.isInteger(fps) || fps < 1 || fps > FPS[kind].most) {
    throw new RangeError(`fps ${JSON.stringify(settings.fps)} is not understood for a ${kind.toUpperCase()} (a whole number from 1 to ${FPS[kind].most})`);
  }
  const bytes = await runCore('record', {
    kind, files, words, fps, ...pictureSize(settings.size, settings.raw),
    loop: Number(settings.loop), holdSeconds: Number(settings.hold),
    firstHoldSeconds: Number(settings['first-hold']),
  }, { progress });
  return new Blob([bytes], { type: TYPES[kind] });
}

// format: 'gif', 'webp' or 'mp4'. bells(sampleRate): the bells' samples, for the MP4's sound.
// Resolves to a Blob.
export async function record(format, { files, words, options = {}, bells, progress = () => {} }) {
  if (format === 'gif' || format === 'webp') return animation(format, files, words, options, progress);
  if (format !== 'mp4') throw new RangeError(`format ${JSON.stringify(format)} is not one the page records (gif, webp or mp4)`);
  const { makeMp4, whyNoMp4 } = await import('./mp4.js');
  const why = await whyNoMp4();
  if (why) throw new Error(why);
  // The screen's own pixels at the video's frame rate; the video enlarges them.
  const webp = await animation('webp', files, words, { ...options, fps: MP4_FPS, raw: true, size: undefined }, progress);
  return makeMp4(webp, {
    bells,
    progress: (done, total) => progress(`Encoding the video: frame ${done} of ${total}…`),
  });
}
