// The page: plays the program on the example pictures or on pictures of your own. The address
// takes width (the program's command-line word), speed (a number or "max"), look (sharp or crt),
// pics (a folder of this site, relative to the page, holding pic1.raw and pic2.raw) and embed (the screen alone, for a
// frame in another page); <body data-state> tells where the run stands: banner, running,
// final-wait, ended.
//
// Keys go to the program only while its screen has focus (it has it at first, and a tap or a click
// on it gives it back); elsewhere they are the page's, so Tab always moves the focus and Enter or
// Space presses the control that has it.
import { notUnderstood, ownFolder, quoted } from './address.js';
import { installApi } from './api.js';
import { Bells } from './bells.js';
import { Cover } from './cover.js';
import { PICTURE_NAMES, fetchPictures, pairFromFiles, pictureBytes } from './pictures.js';
import { onReceivedFiles } from './received.js';
import { Run } from './run.js';
import { LOOKS, Screen } from './screen.js';

const DEFAULT_FOLDER = 'examples';
const RAW_NAME = /\.raw$/i;
const DEFAULT_SPEED = '1';
const FITS = ['cover', 'contain'];  // the converter's, the default first
const FIT_KEPT = 'bandsweep-fit';
// The shapes a saved file takes (the recorder's frame), the default first.
const FRAME_SHAPES = ['4:3', '1:1', '9:16', '16:9'];
// Photos picked together: a pair, or a set that plays as a chain of pairs.
const FEWEST_PHOTOS = 2;
const MOST_PHOTOS = 12;
// How long a chain's final screen of one pair stays before the next pair's run takes over.
const CHAIN_HOLD_MS = 1000;
// Keys that only change others: they give the program nothing, and never play again.
const MODIFIER_KEYS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock',
  'ScrollLock', 'Fn', 'OS', 'Tab']);
// A tap or a click on the screen: the Enter key, a character key on the PC (13).
const TAP_KEY = { key: 'Enter', code: 'Enter', shiftKey: false, ctrlKey: false, altKey: false };
// What the hint says at each state. Whether the screen has the keys is said on the screen itself,
// so that the page never moves under a finger as the focus leaves it.
const HINTS = {
  banner: 'Tap the screen, or press a key while it has the keys, to play {what}.',
  'final-wait': 'Tap the screen, or press a key, to end the run.',
  ended: 'The run has ended: tap the screen, or press a key, to play again.',
};

const $ = (id) => document.getElementById(id);
const params = new URLSearchParams(location.search);
const bells = new Bells();
const text = {
  element: $('text'),
  clear() { this.element.textContent = ''; },
  // The console's bytes: the bell rings rather than shows.
  write(bytes) {
    let shown = '';
    for (const byte of bytes) if (byte !== 7) shown += String.fromCharCode(byte);
    this.element.textContent += shown;
  },
};
// What the page has to say besides the program: settings it did not take, files it could not read.
const notices = new Map();

let module = null;
let screen = null;
let run = null;
let runSettled = null;
let pictures = new Map();
let picturesFrom = '';
// What plays, in words ('the example', 'your photos'), and the photos the pair was made from.
let playing = 'the example';
let photos = null;
// Photos picked three or more at a time: their RAW pictures, one palette for all, in the order
// picked; the page plays each pair in turn (the first with the second, then the second with the
// third...), each the program's own run. link: the first picture of the pair playing.
let chain = null;
let link = 0;
const thumbnails = new Map();
let cover = null;
// Something on the page is being made (a pair of photos): the cover says so.
let making = null;
// A tap or a key on the screen before its run was ready to take it: it starts that run.
let tapWaiting = false;
// Whether a run has played on the page: until one has, the button says Play and plays the run
// waiting at its banner; from then on it says Play again and starts the program afresh.
let played = false;

// The words of a command line: blanks and tabs separate them, a stretch in double quotes is one.
function commandWords(line) {
  return [...line.matchAll(/"([^"]*)"?|[^ \t"]+/g)].map((m) => m[1] ?? m[0]);
}

function notice(topic, message) {
  if (message) notices.set(topic, message); else notices.delete(topic);
  const element = $('notice');
  element.textContent = [...notices.values()].join('\n');
  element.hidden = notices.size === 0;
}

const screenHasKeys = () => document.activeElement === $('monitor');

// The hint under the screen and the cover over it, for where the run stands.
function showWhatATapDoes() {
  const state = document.body.dataset.state;
  const hint = HINTS[state] ?? '';
  $('hint').textContent = hint.replace('{what}', playing);
  $('play-what').textContent = playing;
  if (!cover) return;
  const missing = PICTURE_NAMES.filter((name) => !pictures.has(name));
  let action;
  if (making) action = making.text;
  else if (!state) action = tapWaiting ? 'Loading… your tap starts the run when ready' : 'Loading… a tap now plays it once ready';
  else if (state === 'ended') action = 'Tap to play again';
  else action = `Tap to play ${playing}`;
  // What went wrong with the pictures, on the screen itself rather than below the fold.
  let note = notices.get('pics') ?? '';
  if (!making && module && missing.length > 0) {
    note = `No ${missing.join(' and no ')} in ${picturesFrom}: ${missing.length === 2 ? 'the screen stays black' : 'that one stays black'}.`;
  }
  cover.show({
    action,
    busy: Boolean(making) || !state,
    note,
    first: pictures.get(PICTURE_NAMES[0]),
    second: pictures.get(PICTURE_NAMES[1]),
    photo: making?.photo ?? null,
    fit: $('fit').value,
  });
  const shows = {
    banner: `at its banner, ${playing} to play`,
    running: `playing ${playing}`,
    'final-wait': `the last picture of ${playing}`,
    ended: 'after the end',
  }[state] ?? 'loading';
  $('monitor').setAttribute('aria-label', `The program's screen: ${shows}`);
}

// Tests may watch the run through window.bandsweepTest: state(name, run) at every change of state,
// pass(ended, bandStart, screen) as each pass begins and ends, bells(seconds) as bells sound.
function setState(state, current) {
  window.bandsweepTest?.state?.(state, current);
  document.body.dataset.state = state;
  if (state === 'running' && !played) {
    played = true;
    $('again').textContent = 'Play again';
  }
  if (state === 'banner' && tapWaiting) {
    // The program is inside its key wait's call: the tap reaches it once that has unwound.
    tapWaiting = false;
    setTimeout(() => run?.key(TAP_KEY));
  }
  showWhatATapDoes();
  if (chain && link < chain.length - 2) {
    // Each pair's final screen stays a moment, then the next pair's run takes over from it.
    if (state === 'final-wait') {
      const current = run;
      setTimeout(() => { if (run === current) run.key(TAP_KEY); }, CHAIN_HOLD_MS);
    } else if (state === 'ended') {
      // Once the ended run has unwound, the next pair's run, at once past its banner; the chain is
      // one play for a script waiting on it, which the next pair's run does not replace.
      const ended = run;
      setTimeout(() => {
        if (run !== ended) return;
        const settle = runSettled;
        runSettled = null;
        showLink(link + 1);
        play();
        runSettled = settle;
        tapWaiting = true;
        showWhatATapDoes();
      });
      return;
    }
  }
  if (state === 'ended') settleRun('ended');
}

// The chain's pair from picture k on, as the screen's pictures.
function showLink(k) {
  link = k;
  pictures = new Map([[PICTURE_NAMES[0], chain[k]], [PICTURE_NAMES[1], chain[k + 1]]]);
  showPictures();
}

// Starts what the page plays from its beginning: a chain from its first pair.
function playFromStart() {
  if (chain) showLink(0);
  return play();
}

// The Play button: the run at its banner plays, as a tap on the screen plays it, until a run has
// played; then Play again starts the program afresh, at its banner.
function playButton() {
  bells.unlock();
  if (!played && document.body.dataset.state === 'banner') run?.key(TAP_KEY);
  else playFromStart();
}

function settleRun(how) {
  runSettled?.(how);
  runSettled = null;
}

function showPictures() {
  const names = PICTURE_NAMES.map((name) => `${name}: ${pictures.has(name) ? 'yes' : 'missing'}`);
  const of = chain ? `, pair ${link + 1} of ${chain.length - 1}` : '';
  $('pictures').textContent = `Pictures from ${picturesFrom}${of} (${names.join(', ')}).`;
  $('swap').disabled = pictures.size === 0;
  showWhatATapDoes();
}

function settingsToAddress() {
  const width = $('width').value;
  const speed = $('speed').value;
  if (width) params.set('width', width); else params.delete('width');
  if (speed !== DEFAULT_SPEED) params.set('speed', speed); else params.delete('speed');
  const look = $('look').value;
  if (look !== LOOKS[0]) params.set('look', look); else params.delete('look');
  const query = params.toString();
  history.replaceState(null, '', query ? `?${query}` : location.pathname);
}

// Starts the program afresh with the page's pictures and settings. Resolves when that run has
// ended ('ended'), or when another run took its place first ('replaced').
function play() {
  run?.cancel();
  settleRun('replaced');
  delete document.body.dataset.state;
  text.clear();
  screen.clear();
  showWhatATapDoes();
  const settled = new Promise((resolve) => { runSettled = resolve; });
  run = new Run(module, {
    files: pictures,
    words: commandWords($('width').value),
    speed: $('speed').value,
    page: {
      screen, text, bells,
      state: setState,
      pass: (ended, bandStart, current) => window.bandsweepTest?.pass?.(ended, bandStart, current.screenState()),
    },
  });
  run.start().catch((error) => {
    console.error(error);
    $('hint').textContent = `The program stopped: ${error.message}`;
  });
  return settled;
}

// Sets the speed menu to a setting; a setting the program does not understand leaves it at the
// default and says so. Returns the message, or '' when the setting was taken.
async function chooseSpeed(setting) {
  const select = $('speed');
  const { speed, range } = await Run.readSpeed(module, setting);
  if (speed === null) {
    select.value = DEFAULT_SPEED;
    return notUnderstood('speed', setting, `a number ${range}, or max`, DEFAULT_SPEED);
  }
  if (![...select.options].some((option) => option.value === setting)) {
    select.add(new Option(`${speed}×`, setting));
  }
  select.value = setting;
  return '';
}

// Replaces the pictures named in chosen (a Map from name to Blob, ArrayBuffer or typed array; null
// for a file that is not there). A file that cannot be read leaves every picture as it was.
async function usePictures(chosen, from) {
  const read = new Map(pictures);
  for (const [name, source] of chosen) {
    if (source === null) {
      read.delete(name);
      continue;
    }
    try {
      read.set(name, await pictureBytes(source));
    } catch (error) {
      const message = `${source.name ?? name} cannot be read (${error.message}): the pictures stay as they were`;
      notice('files', message);
      throw new Error(message, { cause: error });
    }
  }
  notice('files', '');
  pictures = read;
  picturesFrom = from;
  chain = null;
  link = 0;
  playing = { 'your photos': 'your photos', 'your files': 'your pictures', examples: 'the example' }[from] ?? `the pictures from ${from}`;
  showPictures();
}

// What the page is busy with, shown until done; '' when done.
function showProgress(text) {
  $('progress').textContent = text;
  $('progress').hidden = !text;
}

// Two photos into the pair, with the converter's options (fit, order, dither); the same road as
// the script API's pair.
async function makePair(first, second, options) {
  const { pair } = await import('./converter.js');
  try {
    return await pair(first, second, options, showProgress);
  } finally {
    showProgress('');
  }
}

// Photos into a set of RAW pictures with one palette; the script API's set.
async function makeSet(photos, options) {
  const { set } = await import('./converter.js');
  try {
    return await set(photos, options, showProgress);
  } finally {
    showProgress('');
  }
}

// Files picked or dropped: pic1.raw and pic2.raw play as they are; two photos become the pair, and
// three to twelve a set played as a chain, in the order given (the first picked is shown first).
async function usePictureFiles(fileList) {
  const files = [...fileList];
  if (files.length === 0) return;
  const raws = files.filter((file) => RAW_NAME.test(file.name));
  if (raws.length === files.length) {
    photos = null;
    try {
      await usePictures(pairFromFiles(files), 'your files');
    } catch {
      return; // said on the page
    }
    showPhotoOrder();
    play();
    return;
  }
  if (raws.length > 0) {
    notice('files', `Give 2 to 12 photos, or the RAW pictures pic1.raw and pic2.raw, not both (${count(raws.length, 'RAW file')} and ${count(files.length - raws.length, 'photo')} given): nothing changed.`);
    return;
  }
  if (files.length < FEWEST_PHOTOS || files.length > MOST_PHOTOS) {
    notice('files', `Pick from ${FEWEST_PHOTOS} to ${MOST_PHOTOS} photos (${files.length} given): they play in the order picked.`);
    return;
  }
  await pairPhotos(files);
}

// Settings kept for the next visit; a page framed in a sandbox may keep nothing, and plays alike.
const kept = {
  get(key) { try { return localStorage.getItem(key); } catch { return null; } },
  set(key, value) { try { localStorage.setItem(key, value); } catch { /* not kept */ } },
};

const count = (n, what) => `${n} ${what}${n === 1 ? '' : 's'}`;

// Photos into the pair, or three or more into a set, with the fit chosen on the page and in the
// order given; the first is shown on the screen at once. Resolves when the run is under way.
async function pairPhotos(chosen) {
  notice('files', '');
  const what = chosen.length === 2 ? 'the pair' : `the set of ${chosen.length}`;
  making = { text: `Making ${what} from your photos…`, photo: chosen[0] };
  showWhatATapDoes();
  try {
    const options = { fit: $('fit').value, order: 'none' };
    if (chosen.length === 2) {
      const { pic1, pic2 } = await makePair(chosen[0], chosen[1], options);
      await usePictures(new Map([[PICTURE_NAMES[0], pic1], [PICTURE_NAMES[1], pic2]]), 'your photos');
    } else {
      const made = await makeSet(chosen, options);
      await usePictures(new Map(), 'your photos');
      chain = made;
      showLink(0);
    }
    photos = chosen;
    making = null;
  } catch (error) {
    making = null;
    showWhatATapDoes();
    notice('files', error.message);
    return;
  }
  showPhotoOrder();
  play();
}

// The photos in the order they play, each with a way to move it earlier or later (buttons, so a
// key or a tap moves it alike); a move makes the pictures again in the new order.
function showPhotoOrder() {
  const list = $('order');
  // A photo keeps its thumbnail while it is in the list, moved rather than made again, so a move
  // neither reloads it nor cuts its loading short.
  for (const [photo, image] of thumbnails) {
    if (photos?.includes(photo)) continue;
    URL.revokeObjectURL(image.src);
    thumbnails.delete(photo);
  }
  list.replaceChildren();
  list.hidden = !photos;
  if (!photos) return;
  photos.forEach((photo, k) => {
    const item = document.createElement('li');
    if (!thumbnails.has(photo)) {
      const made = document.createElement('img');
      made.src = URL.createObjectURL(photo);
      made.alt = '';
      // A photo only the page's own decoders read (TIFF, HEIC) leaves an empty frame, not the
      // browser's broken-picture sign.
      made.addEventListener('error', () => { made.src = EMPTY_PICTURE; }, { once: true });
      thumbnails.set(photo, made);
    }
    const image = thumbnails.get(photo);
    const name = document.createElement('span');
    name.textContent = photo.name ?? `photo ${k + 1}`;
    item.append(image, name);
    for (const [step, label, sign] of [[-1, 'Earlier', '↑'], [1, 'Later', '↓']]) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = sign;
      button.dataset.move = String(step);
      button.setAttribute('aria-label', `${label}: ${name.textContent}, now ${k + 1} of ${photos.length}`);
      button.disabled = k + step < 0 || k + step >= photos.length;
      button.addEventListener('click', () => movePhoto(k, step));
      item.append(button);
    }
    list.append(item);
  });
}

// A transparent pixel: the frame of a thumbnail the browser cannot draw.
const EMPTY_PICTURE = 'data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7';

async function movePhoto(from, step) {
  const to = from + step;
  if (!photos || to < 0 || to >= photos.length) return;
  const moved = [...photos];
  [moved[from], moved[to]] = [moved[to], moved[from]];
  await pairPhotos(moved);
  // The focus stays with the photo moved, on the same button while it can still move that way.
  const buttons = $('order').children[to]?.querySelectorAll('button') ?? [];
  const same = [...buttons].find((button) => button.dataset.move === String(step) && !button.disabled);
  (same ?? [...buttons].find((button) => !button.disabled))?.focus();
}

// The pair the other way round: the second picture shown first, the first revealed; a chain plays
// backwards.
async function swapPictures() {
  if (chain) {
    await pairPhotos([...photos].reverse());
    return;
  }
  if (photos) photos = [photos[1], photos[0]];
  const [first, second] = PICTURE_NAMES.map((name) => pictures.get(name) ?? null);
  await usePictures(new Map([[PICTURE_NAMES[0], second], [PICTURE_NAMES[1], first]]), picturesFrom);
  showPhotoOrder();
  play();
}

const fullScreenTarget = () => $('stage');
const canFillScreen = () => Boolean(fullScreenTarget().requestFullscreen ?? fullScreenTarget().webkitRequestFullscreen);

function toggleFullScreen() {
  if (document.fullscreenElement ?? document.webkitFullscreenElement) {
    (document.exitFullscreen ?? document.webkitExitFullscreen).call(document);
    return;
  }
  const target = fullScreenTarget();
  const request = target.requestFullscreen ?? target.webkitRequestFullscreen;
  Promise.resolve(request?.call(target))
    // A phone turns to show the 4:3 screen as large as it can; where it will not, nothing is lost.
    .then(() => window.screen.orientation?.lock?.('landscape'))
    .catch(() => {});
}

function onKey(event) {
  bells.unlock();
  if (event.altKey && event.key === 'Enter') {
    event.preventDefault();
    if (!event.repeat) toggleFullScreen();
    return;
  }
  // Only the screen gives keys to the program; Tab always moves the focus.
  if (!screenHasKeys() || MODIFIER_KEYS.has(event.key)) return;
  if (document.body.dataset.state === 'ended') {
    event.preventDefault();
    if (!event.repeat) playAgain();
    return;
  }
  if (run?.key(event)) {
    event.preventDefault();
  } else if (!document.body.dataset.state) {
    event.preventDefault();
    tapWaiting = true; // loading: the key starts the run when it is ready
    showWhatATapDoes();
  }
}

// After the end, a tap or a key on the screen plays again, from the banner on at once.
function playAgain() {
  playFromStart();
  tapWaiting = true;
  showWhatATapDoes();
}

function onTap() {
  bells.unlock();
  $('monitor').focus({ preventScroll: true });
  const state = document.body.dataset.state;
  if (state === 'ended') {
    playAgain();
  } else if (!run?.key(TAP_KEY) && !state) {
    tapWaiting = true;
    showWhatATapDoes();
  }
}

// The run recorded as a file: format 'gif', 'webp', 'png' or 'mp4'; pic1, pic2 and width as play takes
// them (the page's own when not given), the recorder's other options by their long names.
async function recordRun(format, { pic1, pic2, set, width, ...options } = {}) {
  const files = new Map(pictures);
  const setBytes = set === undefined ? null : await Promise.all(set.map((source) => pictureBytes(source)));
  for (const [name, source] of [[PICTURE_NAMES[0], pic1], [PICTURE_NAMES[1], pic2]]) {
    if (source === null) files.delete(name);
    else if (source !== undefined) files.set(name, await pictureBytes(source));
  }
  const { record } = await import('./recordings.js');
  try {
    return await record(format, {
      files,
      set: setBytes,
      words: commandWords(width === undefined ? $('width').value : String(width)),
      options,
      progress: showProgress,
    });
  } finally {
    showProgress('');
  }
}

function download(file) {
  window.bandsweepTest?.downloaded?.(file);
  const link = document.createElement('a');
  link.href = URL.createObjectURL(file);
  link.download = file.name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// A format's button: the file made, then shared where the browser shares files (a phone's share
// sheet, which saves too), else saved. The button waits meanwhile, so a second tap makes nothing.
async function keepRun(button) {
  button.disabled = true;
  try {
    const file = await saveRun(button.dataset.save);
    if (!file) return;
    if (navigator.canShare?.({ files: [file] })) {
      await navigator.share({ files: [file] }).catch((error) => {
        if (error.name !== 'AbortError') notice('record', `Not shared: ${error.message}`);
      });
    } else {
      download(file);
    }
  } finally {
    button.disabled = false;
  }
}

async function saveRun(format) {
  notice('record', '');
  let file;
  try {
    // The final picture as the screen shows it, in the page's look; the shape chosen for a phone
    // or a platform.
    const options = format === 'png' ? { look: $('look').value } : {};
    const shape = $('frame').value;
    if (shape !== FRAME_SHAPES[0]) options.frame = shape;
    // There and back, and a chain of photos as one file: the recorder's runs joined.
    if ($('there-and-back').checked) options['there-and-back'] = true;
    if (chain) options.set = chain;
    const blob = await recordRun(format, options);
    file = new File([blob], `bandsweep.${format}`, { type: blob.type });
  } catch (error) {
    notice('record', error.message);
    return null;
  }
  window.bandsweepTest?.saved?.(file);
  return file;
}

// What the script API needs of the page; the page's own controls take the same roads.
const pageForApi = {
  record: (format, options) => recordRun(format, options),
  pair: (first, second, options) => makePair(first, second, options),
  set: (photos, options) => makeSet(photos, options),
  async play({ pic1, pic2, width, speed } = {}) {
    if (speed !== undefined) {
      const { speed: taken, range } = await Run.readSpeed(module, String(speed));
      if (taken === null) throw new RangeError(`speed ${quoted(speed)} is not understood (a number ${range}, or max)`);
    }
    const chosen = new Map();
    if (pic1 !== undefined) chosen.set(PICTURE_NAMES[0], pic1);
    if (pic2 !== undefined) chosen.set(PICTURE_NAMES[1], pic2);
    if (chosen.size > 0) await usePictures(chosen, 'a script');
    if (speed !== undefined) await chooseSpeed(String(speed));
    if (width !== undefined) $('width').value = String(width);
    settingsToAddress();
    return playFromStart();
  },
};

async function main() {
  document.body.classList.toggle('embed', params.has('embed'));
  cover = new Cover(document);
  // Keys and taps from the first moment: one during loading starts the run when it is ready.
  document.addEventListener('keydown', onKey);
  document.addEventListener('pointerdown', () => bells.unlock());
  for (const id of ['monitor', 'text']) $(id).addEventListener('click', onTap);
  $('monitor').focus({ preventScroll: true });
  const keptFit = kept.get(FIT_KEPT);
  if (FITS.includes(keptFit)) $('fit').value = keptFit;
  showWhatATapDoes();
  $('width').value = params.get('width') ?? '';
  const folderSetting = params.get('pics');
  let folder = ownFolder(folderSetting ?? DEFAULT_FOLDER);
  picturesFrom = folderSetting ?? DEFAULT_FOLDER;
  if (!folder) {
    notice('pics', notUnderstood('pics', folderSetting, 'a folder of this site, relative to the page', DEFAULT_FOLDER));
    folder = ownFolder(DEFAULT_FOLDER);
    picturesFrom = DEFAULT_FOLDER;
  }
  const [compiled, found] = await Promise.all([
    fetch('bandsweep.wasm').then((response) => response.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)),
    fetchPictures(folder),
  ]);
  module = compiled;
  pictures = found;
  if (picturesFrom !== DEFAULT_FOLDER) playing = `the pictures from ${picturesFrom}`;
  if (params.has('speed')) notice('speed', await chooseSpeed(params.get('speed')));
  showPictures();
  screen = new Screen($('screen'));
  if (params.has('look')) {
    const look = params.get('look');
    const known = LOOKS.includes(look);
    if (!known) notice('look', notUnderstood('look', look, LOOKS.join(' or '), LOOKS[0]));
    $('look').value = known ? look : LOOKS[0];
  }
  screen.setLook($('look').value);

  for (const id of ['width', 'speed']) {
    $(id).addEventListener('change', () => { notice('speed', ''); settingsToAddress(); playFromStart(); });
  }
  // A look is a way of drawing the screen: the run goes on.
  $('look').addEventListener('change', (event) => {
    notice('look', '');
    screen.setLook(event.target.value);
    settingsToAddress();
  });
  $('settings').addEventListener('submit', (event) => {
    // Enter in the field starts the program again, and the next key is the program's.
    event.preventDefault();
    $('monitor').focus({ preventScroll: true });
    settingsToAddress();
    playFromStart();
  });
  $('files').addEventListener('change', (event) => usePictureFiles(event.target.files));
  $('swap').addEventListener('click', swapPictures);
  // The fit is kept for the next pair, and makes the pair on screen again.
  $('fit').addEventListener('change', (event) => {
    kept.set(FIT_KEPT, event.target.value);
    if (photos) pairPhotos(photos);
  });
  for (const button of document.querySelectorAll('[data-save]')) {
    button.addEventListener('click', () => keepRun(button));
  }
  // Where the browser shares files, the buttons share: a phone's share sheet saves as well.
  const probe = new File([new Uint8Array(1)], 'bandsweep.png', { type: 'image/png' });
  if (navigator.canShare?.({ files: [probe] })) $('keep-title').textContent = 'Share';
  if (typeof VideoEncoder === 'undefined') {
    $('save-mp4').disabled = true;
    $('save-mp4').textContent = 'MP4 (this browser has no video encoder for pages)';
  }
  if (!canFillScreen()) {
    $('full').disabled = true;
    $('full').title = 'This browser does not let a page fill the screen';
  }
  // A click (not Enter or Space) on Play gives the screen the keys, as a tap on it would.
  $('again').addEventListener('click', (event) => {
    if (event.detail > 0) $('monitor').focus({ preventScroll: true });
    playButton();
  });
  $('full').addEventListener('click', toggleFullScreen);
  $('leave-full').addEventListener('click', toggleFullScreen);
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    usePictureFiles(event.dataTransfer.files);
  });
  installApi(pageForApi);
  play();
  onReceivedFiles(usePictureFiles);
  // Kept for use offline once visited; a browser without service workers just needs the network.
  navigator.serviceWorker?.register('sw.js').catch((error) => console.warn(`Not kept for offline use: ${error.message}`));
}

main().catch((error) => {
  console.error(error);
  $('hint').textContent = `The page could not start: ${error.message}`;
});
