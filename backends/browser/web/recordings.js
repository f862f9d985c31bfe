// The run recorded as a file, in the page: GIF, WebP and the final PNG by the recorder's own
// encoders, the same bytes as bandsweep-record makes from the same pictures and options; MP4 from
// the WebP with the browser's video encoder (see mp4.js). The work runs in the cores' worker.
import { runCore } from './cores.js';
import { SCREEN_HEIGHT, SCREEN_WIDTH, SQUARE_PIXEL_HEIGHT } from './monitor.js';

// The recorder's options by their long names, with its defaults; fps's default and most are each
// format's. The size is --size, --raw or --scale with --aspect, 640x480 when none is given.
const DEFAULTS = { hold: 2, 'first-hold': 1, loop: 0 };
const DEFAULT_SIZE = '640x480';
const FPS = { gif: { fps: 50, most: 50 }, webp: { fps: 50, most: 90 } };
// The final PNG takes the screen after the last pass, whatever the frame rate.
const PNG_FPS = 50;
const LOOKS = ['sharp', 'crt'];
const MOST_SCALE = 10;
export const TYPES = { gif: 'image/gif', webp: 'image/webp', mp4: 'video/mp4', png: 'image/png' };

function pictureSize({ size, raw, scale, aspect }) {
  const scaled = scale !== undefined || Boolean(aspect);
  if ((size !== undefined) + Boolean(raw) + scaled > 1) {
    throw new RangeError('size, raw and scale/aspect each set the size: give one');
  }
  if (raw) return { width: SCREEN_WIDTH, height: SCREEN_HEIGHT };
  if (scaled) {
    const times = Number(scale ?? 1);
    if (!Number.isInteger(times) || times < 1 || times > MOST_SCALE) {
      throw new RangeError(`scale ${JSON.stringify(scale)} is not understood (a whole number from 1 to ${MOST_SCALE})`);
    }
    return { width: SCREEN_WIDTH * times, height: (aspect ? SQUARE_PIXEL_HEIGHT : SCREEN_HEIGHT) * times };
  }
  const match = /^(\d+)x(\d+)$/.exec(String(size ?? DEFAULT_SIZE));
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
    kind, files, words, fps, ...pictureSize(settings),
    loop: Number(settings.loop), holdSeconds: Number(settings.hold),
    firstHoldSeconds: Number(settings['first-hold']),
  }, { progress });
  return new Blob([bytes], { type: TYPES[kind] });
}

// The final screen as bandsweep-record -o OUT.png makes it: at the size asked for, sharp or with
// the CRT look (look).
async function finalPicture(files, words, options, progress) {
  const look = options.look ?? LOOKS[0];
  if (!LOOKS.includes(look)) throw new RangeError(`look ${JSON.stringify(look)} is not understood (${LOOKS.join(' or ')})`);
  progress('Running the program…');
  const bytes = await runCore('png', { files, words, fps: PNG_FPS, look, ...pictureSize(options) },
    { progress });
  return new Blob([bytes], { type: TYPES.png });
}

// format: 'gif', 'webp', 'png' or 'mp4'. Resolves to a Blob.
export async function record(format, { files, words, options = {}, progress = () => {} }) {
  if (format === 'gif' || format === 'webp') return animation(format, files, words, options, progress);
  if (format === 'png') return finalPicture(files, words, options, progress);
  if (format !== 'mp4') throw new RangeError(`format ${JSON.stringify(format)} is not one the page records (gif, webp, png or mp4)`);
  const { makeMp4, whyNoMp4, MP4_FPS } = await import('./mp4.js');
  const why = await whyNoMp4();
  if (why) throw new Error(why);
  // The screen's own pixels at the video's frame rate; the video enlarges them.
  const webp = await animation('webp', files, words,
    { ...options, fps: MP4_FPS, raw: true, size: undefined, scale: undefined, aspect: undefined }, progress);
  return makeMp4(webp, {
    progress: (done, total) => progress(`Encoding the video: frame ${done} of ${total}…`),
  });
}
