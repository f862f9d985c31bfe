// The run recorded as a file, in the page: GIF, WebP and the final PNG by the recorder's own
// encoders, the same bytes as bandsweep-record makes from the same pictures and options; MP4 from
// the WebP with the browser's video encoder (see mp4.js). The work runs in the cores' worker.
import { runCore } from './cores.js';

export const TYPES = { gif: 'image/gif', webp: 'image/webp', mp4: 'video/mp4', png: 'image/png' };
const PICTURE_NAMES = ['pic1.raw', 'pic2.raw'];

// The pictures the program runs on, and whether its runs are joined as bandsweep-record joins
// them: a set's pictures (in order) each sweeping into the next, and there and back the last into
// the first, a pair swapped. Otherwise one run on the pair as the program reads it.
function runsOf(files, set, thereAndBack) {
  if (set) {
    return { files: new Map(set.map((bytes, k) => [`${String(k + 1).padStart(2, '0')}.raw`, bytes])), joined: true };
  }
  if (!thereAndBack) return { files, joined: false };
  if (!PICTURE_NAMES.every((name) => files.has(name))) throw new Error('there-and-back takes both pictures, pic1 and pic2');
  return { files: new Map(PICTURE_NAMES.map((name) => [name, files.get(name)])), joined: true };
}

// An animation of the run: its Blob, the bells of a joined recording's earlier runs and, with
// times, each screen's time to the nanosecond (see core_worker.js). runs: as runsOf gives them;
// words: the command line; settings: as the recorder's rules settled them.
async function animation(kind, runs, words, settings, progress, times = false) {
  const { bytes, earlierBells, screenTimesNs } = await runCore('record', { kind, ...runs, words, settings, times }, { progress });
  return { blob: new Blob([bytes], { type: TYPES[kind] }), earlierBells, screenTimesNs };
}

// The final screen as bandsweep-record -o OUT.png makes it: at the size asked for, sharp or with
// the CRT look.
async function finalPicture(runs, words, settings, progress) {
  progress('Running the program…');
  const bytes = await runCore('png', { ...runs, words, settings }, { progress });
  return new Blob([bytes], { type: TYPES.png });
}

// format: 'gif', 'webp', 'png' or 'mp4'. files: Map of pic1.raw and pic2.raw; set, when given:
// the RAW pictures of a set, recorded as a chain instead. Resolves to a Blob.
export async function record(format, { files, set = null, words, options = {}, progress = () => {} }) {
  if (!(format in TYPES)) throw new RangeError(`format ${JSON.stringify(format)} is not one the page records (gif, webp, png or mp4)`);
  // The options go to the recorder's own rules as given; what comes back is settled.
  const settings = await runCore('settings', { format, options });
  const runs = runsOf(files, set, settings.thereAndBack);
  if (format === 'gif' || format === 'webp') return (await animation(format, runs, words, settings, progress)).blob;
  if (format === 'png') return finalPicture(runs, words, settings, progress);
  const { makeMp4, whyNoMp4 } = await import('./mp4.js');
  const why = await whyNoMp4(settings);
  if (why) throw new Error(why);
  // The screen's own pixels at the video's frame rate, each screen's time to the nanosecond; the
  // video enlarges them. A joined recording's earlier runs ring their bells where the native MP4
  // rings them.
  const { blob: webp, earlierBells, screenTimesNs } = await animation('webp', runs, words,
    { ...settings, width: 320, height: 200, canvasWidth: 320, canvasHeight: 200, loop: 0 }, progress, true);
  return makeMp4(webp, {
    ...settings,
    earlierBells,
    screenTimesNs,
    progress: (done, total) => progress(`Encoding the video: frame ${done} of ${total}…`),
  });
}
