// The run recorded as a file, in the page: GIF, WebP and the final PNG by the recorder's own
// encoders, the same bytes as bandsweep-record makes from the same pictures and options; MP4 from
// the WebP with the browser's video encoder (see mp4.js). The work runs in the cores' worker.
import { runCore } from './cores.js';

export const TYPES = { gif: 'image/gif', webp: 'image/webp', mp4: 'video/mp4', png: 'image/png' };

// An animation of the run. files: Map of pic1.raw and pic2.raw; words: the command line;
// settings: as the recorder's rules settled them.
async function animation(kind, files, words, settings, progress) {
  const bytes = await runCore('record', { kind, files, words, settings }, { progress });
  return new Blob([bytes], { type: TYPES[kind] });
}

// The final screen as bandsweep-record -o OUT.png makes it: at the size asked for, sharp or with
// the CRT look.
async function finalPicture(files, words, settings, progress) {
  progress('Running the program…');
  const bytes = await runCore('png', { files, words, settings }, { progress });
  return new Blob([bytes], { type: TYPES.png });
}

// format: 'gif', 'webp', 'png' or 'mp4'. Resolves to a Blob.
export async function record(format, { files, words, options = {}, progress = () => {} }) {
  if (!(format in TYPES)) throw new RangeError(`format ${JSON.stringify(format)} is not one the page records (gif, webp, png or mp4)`);
  // The options go to the recorder's own rules as given; what comes back is settled.
  const settings = await runCore('settings', { format, options });
  if (format === 'gif' || format === 'webp') return animation(format, files, words, settings, progress);
  if (format === 'png') return finalPicture(files, words, settings, progress);
  const { makeMp4, whyNoMp4 } = await import('./mp4.js');
  const why = await whyNoMp4(settings);
  if (why) throw new Error(why);
  // The screen's own pixels at the video's frame rate; the video enlarges them.
  const webp = await animation('webp', files, words,
    { ...settings, width: 320, height: 200, canvasWidth: 320, canvasHeight: 200, loop: 0 }, progress);
  return makeMp4(webp, {
    ...settings,
    progress: (done, total) => progress(`Encoding the video: frame ${done} of ${total}…`),
  });
}
