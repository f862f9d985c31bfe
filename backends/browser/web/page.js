// The page: plays the program on the example pictures or on pictures of your own. The address
// takes width (the program's command-line word), speed (a number or "max") and pics (a folder,
// relative to the page, holding pic1.raw and pic2.raw); <body data-state> tells where the run
// stands: banner, running, final-wait, ended.
import { Bells } from './bells.js';
import { Run } from './run.js';
import { Screen } from './screen.js';

const PICTURE_NAMES = ['pic1.raw', 'pic2.raw'];
const HINTS = {
  banner: 'Press a key to start.',
  running: '',
  'final-wait': 'Press a key.',
  ended: 'The run has ended. Play again?',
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

let module = null;
let screen = null;
let run = null;
let pictures = new Map();
let picturesFrom = '';

// The words of a command line: blanks and tabs separate them, a stretch in double quotes is one.
function commandWords(line) {
  return [...line.matchAll(/"([^"]*)"?|[^ \t"]+/g)].map((m) => m[1] ?? m[0]);
}

// Tests may watch the run through window.bandsweepTest: state(name, run) at every change of state,
// pass(ended, bandStart, screen) as each pass begins and ends, bells(seconds) as bells sound.
function setState(state, current) {
  window.bandsweepTest?.state?.(state, current);
  document.body.dataset.state = state;
  $('hint').textContent = HINTS[state] ?? '';
}

async function fetchPictures(folder) {
  const found = new Map();
  const base = new URL(folder.endsWith('/') ? folder : `${folder}/`, location.href);
  await Promise.all(PICTURE_NAMES.map(async (name) => {
    try {
      const response = await fetch(new URL(name, base));
      const bytes = new Uint8Array(await response.arrayBuffer());
      if (response.ok) found.set(name, bytes);
    } catch {
      // A picture that cannot be fetched is a file that cannot be opened: the program goes on.
    }
  }));
  return found;
}

function showPictures() {
  const names = PICTURE_NAMES.map((name) => `${name}: ${pictures.has(name) ? 'yes' : 'missing'}`);
  $('pictures').textContent = `Pictures from ${picturesFrom} (${names.join(', ')}).`;
}

function settingsToAddress() {
  const width = $('width').value;
  const speed = $('speed').value;
  if (width) params.set('width', width); else params.delete('width');
  if (speed !== '1') params.set('speed', speed); else params.delete('speed');
  const query = params.toString();
  history.replaceState(null, '', query ? `?${query}` : location.pathname);
}

function play() {
  run?.cancel();
  delete document.body.dataset.state;
  text.clear();
  screen.clear();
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
}

async function usePictureFiles(fileList) {
  const files = [...fileList];
  if (files.length === 0) return;
  const byName = (name) => files.find((file) => file.name.toLowerCase() === name);
  // Files with other names fill the pair in the order of their names.
  const others = files.filter((file) => !PICTURE_NAMES.includes(file.name.toLowerCase()))
    .sort((a, b) => a.name.localeCompare(b.name));
  const chosen = new Map(pictures);
  for (const name of PICTURE_NAMES) {
    const file = byName(name) ?? others.shift();
    if (file) chosen.set(name, new Uint8Array(await file.arrayBuffer()));
  }
  pictures = chosen;
  picturesFrom = 'your files';
  showPictures();
  play();
}

function toggleFullScreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else {
    $('monitor').requestFullscreen?.().catch(() => {});
  }
}

function onKey(event) {
  bells.unlock();
  if (event.altKey && event.key === 'Enter') {
    event.preventDefault();
    if (!event.repeat) toggleFullScreen();
    return;
  }
  if (event.target.closest?.('input, select, textarea')) return;
  if (run?.key(event)) event.preventDefault();
}

async function main() {
  $('width').value = params.get('width') ?? '';
  const speed = params.get('speed');
  if (speed !== null) {
    const select = $('speed');
    if (![...select.options].some((option) => option.value === speed)) {
      select.add(new Option(`${speed}×`, speed));
    }
    select.value = speed;
  }
  picturesFrom = params.get('pics') ?? 'examples';
  const [compiled, found] = await Promise.all([
    fetch('bandsweep.wasm').then((response) => response.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)),
    fetchPictures(picturesFrom),
  ]);
  module = compiled;
  pictures = found;
  showPictures();
  screen = new Screen($('screen'));

  document.addEventListener('keydown', onKey);
  document.addEventListener('pointerdown', () => bells.unlock());
  for (const id of ['width', 'speed']) {
    $(id).addEventListener('change', () => { settingsToAddress(); play(); });
  }
  $('settings').addEventListener('submit', (event) => {
    // Enter in the field starts the program again, and the next key is the program's.
    event.preventDefault();
    document.activeElement?.blur();
    settingsToAddress();
    play();
  });
  $('files').addEventListener('change', (event) => usePictureFiles(event.target.files));
  for (const [id, action] of [['again', play], ['full', toggleFullScreen]]) {
    $(id).addEventListener('click', (event) => { event.currentTarget.blur(); action(); });
  }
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
  play();
}

main().catch((error) => {
  console.error(error);
  $('hint').textContent = `The page could not start: ${error.message}`;
});
