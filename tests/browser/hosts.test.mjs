// The page on careless hosts and in hard conditions, as people meet them: a host whose files are a
// month old with no Cache-Control, updated between two visits (the new version whole, never a mix
// and never the old one; a tab left open on the old version goes on working); a download that
// fails once; .wasm served as application/octet-stream; a full storage quota; photos shared to
// the installed page.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, describe, it } from 'node:test';

import * as harness from './harness.mjs';
import { EVERY_ROAD_WORKS, SMALL, WITHOUT_MP4, everyRoad, limit, site, waitForState } from './harness.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const work = mkdtempSync(join(tmpdir(), 'bandsweep-hosts-'));
const fixtures = join(work, 'fixtures');
cpSync(join(root, 'examples'), fixtures, { recursive: true });
after(() => rmSync(work, { recursive: true, force: true }));

const controlled = (page) => page.waitForFunction(() => navigator.serviceWorker.controller !== null);

describe('saving and converting as the host serves the modules', () => {
  it('a failed download of the program is asked for again at the next save', limit, async () => {
    const served = await harness.startPage(fixtures);
    try {
      const { page } = await harness.open(served, { speed: 'max' }, { serviceWorkers: false });
      served.server.failOnce(/^\/bandsweep\.[0-9a-f]+\.wasm$/, 503);
      const first = await page.evaluate((small) => window.bandsweep.record('gif', small)
        .then(() => 'saved', (error) => error.message), SMALL);
      assert.match(first, /could not be loaded \(503/);
      const again = await page.evaluate((small) => window.bandsweep.record('gif', small)
        .then(() => 'saved', (error) => error.message), SMALL);
      assert.equal(again, 'saved');
    } finally {
      await served.close();
    }
  });

  it('a failed download is answered from what the worker keeps', limit, async () => {
    const served = await harness.startPage(fixtures);
    try {
      const { page, errors } = await harness.open(served, { speed: 'max' });
      await controlled(page);
      served.server.failOnce(/\.wasm$/, 503);
      served.server.failOnce(/\.m?js$/, 503);
      assert.deepEqual(await everyRoad(page), EVERY_ROAD_WORKS);
      assert.deepEqual(errors, []);
    } finally {
      await served.close();
    }
  });

  it('.wasm served as application/octet-stream', limit, async () => {
    const served = await harness.startPage(fixtures, { types: { '.wasm': 'application/octet-stream' } });
    try {
      const { page, errors } = await harness.open(served, { speed: 'max' }, { serviceWorkers: false });
      assert.deepEqual(await everyRoad(page, { mp4: false }), WITHOUT_MP4);
      assert.deepEqual(errors, []);
    } finally {
      await served.close();
    }
  });

  it('a storage quota too small to keep the modules never fails a save the network answers', limit, async () => {
    const served = await harness.startPage(fixtures);
    try {
      // Room for what the page needs to show itself, not for the modules kept after it.
      const later = ['modules', 'cores'].map((folder) => join(site, folder));
      const sizes = (folder) => readdirSync(folder, { recursive: true })
        .map((name) => statSync(join(folder, name))).filter((s) => s.isFile()).reduce((sum, s) => sum + s.size, 0);
      const first = sizes(site) - later.reduce((sum, folder) => sum + sizes(folder), 0);
      const blank = await served.browser.newPage();
      const session = await blank.createCDPSession();
      await session.send('Storage.overrideQuotaForOrigin', {
        origin: new URL(served.server.url).origin, quotaSize: first + 128 * 1024,
      });
      const { page } = await harness.open(served, { speed: 'max' });
      await controlled(page);
      assert.deepEqual(await everyRoad(page), EVERY_ROAD_WORKS);
    } finally {
      await served.close();
    }
  });
});

// Sets every file's date in folder to a month ago, but those in changed.
function monthOld(folder, changed = new Set()) {
  const then = new Date(Date.now() - 30 * 24 * 3600 * 1000);
  for (const name of readdirSync(folder, { recursive: true })) {
    const path = join(folder, name);
    if (statSync(path).isFile() && !changed.has(name)) utimesSync(path, then, then);
  }
}

// The built page's files (before they are named by their contents) made into a new version of
// the site, as the build makes one: index.html and page.js marked 2, and a module the converter
// and recorder load changed, so that every file that loads it is renamed.
function newVersion() {
  const builtFiles = join(site, '..', 'page-files');
  const parts = join(work, 'parts-2');
  cpSync(builtFiles, parts, { recursive: true });
  const index = join(parts, 'index.html');
  writeFileSync(index, readFileSync(index, 'utf8').replace('<head>', '<head>\n<meta name="test-version" content="2">'));
  appendFileSync(join(parts, 'page.js'), "\ndocument.documentElement.dataset.testVersion = '2';\n");
  appendFileSync(join(parts, 'cores', 'cores.mjs'), '\n// The second version.\n');
  const next = join(work, 'site-2');
  execFileSync(process.execPath, [join(root, 'backends/browser/hashed_site.mjs'), parts, next, join(work, 'names-2.json')]);
  execFileSync('cmake', [`-DTEMPLATE=${join(root, 'backends/browser/web/sw.js.in')}`, `-DSITE=${next}`,
    `-DOUTPUT=${join(next, 'sw.js')}`, '-P', join(root, 'backends/browser/service_worker.cmake')]);
  return next;
}

const versionOf = (page) => page.evaluate(() => ({
  page: document.querySelector('meta[name="test-version"]')?.content ?? '1',
  script: document.documentElement.dataset.testVersion ?? '1',
}));

// The kept versions: the caches named by a version (not the tabs' or the shared files').
const keptVersions = (page) => page.evaluate(async () =>
  (await caches.keys()).filter((name) => /^bandsweep-[0-9a-f]{16}$/.test(name)).length);

describe('an update on a host with month-old files and no Cache-Control', () => {
  const canBuild = existsSync(join(site, '..', 'page-files'));
  it('the next visit gets the new version whole; a tab open on the old one goes on working; offline, the new one does everything', { ...limit, skip: !canBuild && 'no page-files beside the site' }, async () => {
    const first = join(work, 'site-1');
    cpSync(site, first, { recursive: true });
    monthOld(first);
    const second = newVersion();
    const same = new Set(readdirSync(second, { recursive: true }).filter((name) =>
      existsSync(join(first, name)) && statSync(join(first, name)).isFile() &&
      readFileSync(join(first, name)).equals(readFileSync(join(second, name)))));
    const changed = new Set(readdirSync(second, { recursive: true }).filter((name) => !same.has(name)));
    monthOld(second, changed);

    const served = await harness.startPage(fixtures, { site: first, dates: true });
    try {
      const visit = await harness.open(served, { speed: 'max' });
      await controlled(visit.page);
      // A tab opened on the first version, by its worker, left open over the update.
      const old = await harness.open(served, { speed: 'max' });
      assert.deepEqual(await versionOf(old.page), { page: '1', script: '1' });
      await old.page.evaluate(() => {
        window.takenOver = new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve));
      });
      await visit.page.close();

      served.server.mount('/', second);
      const next = await harness.open(served, { speed: 'max' });
      assert.deepEqual(await versionOf(next.page), { page: '2', script: '2' });
      await next.page.reload();
      await waitForState(next.page, 'banner');
      assert.deepEqual(await versionOf(next.page), { page: '2', script: '2' });

      // The old tab, its files gone from the host, saves and converts from what was kept.
      await old.page.evaluate(() => window.takenOver);
      assert.deepEqual(await everyRoad(old.page, { mp4: false }), WITHOUT_MP4);
      assert.equal(await keptVersions(next.page), 2);
      // Once it is closed, its version is let go at a next visit (the browser may take a moment
      // to count the tab as gone).
      await old.page.close();
      for (let tries = 0; tries < 20 && (await keptVersions(next.page)) !== 1; ++tries) {
        await harness.pause(200);
        await next.page.reload();
        await waitForState(next.page, 'banner');
      }
      assert.equal(await keptVersions(next.page), 1);

      await served.server.close();
      assert.deepEqual(await everyRoad(next.page), EVERY_ROAD_WORKS);
      assert.deepEqual(next.errors, []);
    } finally {
      await served.close();
    }
  });
});

describe('photos shared to the installed page', () => {
  it('two photos posted to the share target open the page with them as the pair', limit, async () => {
    const served = await harness.startPage(fixtures);
    try {
      const { page, errors } = await harness.open(served, { speed: 'max' });
      await controlled(page);
      // A phone's gallery posts the photos as a form would, from outside the page (whose own
      // policy lets it post no form): a page of the fixtures, under the worker's scope, posts them.
      const manifest = await page.evaluate(async () =>
        (await fetch(document.querySelector('link[rel="manifest"]').href)).json());
      writeFileSync(join(fixtures, 'share.html'), `<!doctype html><link rel="icon" href="data:,"><form method="post" enctype="multipart/form-data"
        action="../${manifest.share_target.action}"><input type="file" multiple
        name="${manifest.share_target.params.files[0].name}"></form>`);
      await page.goto(`${served.server.url}fixtures/share.html`);
      const shared = page.waitForNavigation();
      await page.evaluate(async () => {
        const photo = async (colour, name) => {
          const canvas = new OffscreenCanvas(64, 48);
          const context = canvas.getContext('2d');
          context.fillStyle = colour;
          context.fillRect(0, 0, 64, 48);
          return new File([await canvas.convertToBlob({ type: 'image/png' })], name, { type: 'image/png' });
        };
        const files = new DataTransfer();
        files.items.add(await photo('#48c', 'IMG_0001.png'));
        files.items.add(await photo('#c84', 'IMG_0002.png'));
        document.querySelector('input').files = files.files;
        document.querySelector('form').submit();
      });
      await shared;
      await page.waitForFunction(() => /your photos \(pic1.raw: yes, pic2.raw: yes\)/.test(document.querySelector('#pictures').textContent));
      assert.equal(new URL(page.url()).search, '');
      assert.deepEqual(errors, []);
    } finally {
      await served.close();
    }
  });

  it('two photos opened with the installed page (its file handlers) become the pair', limit, async () => {
    const served = await harness.startPage(fixtures);
    try {
      const { page, errors } = await harness.open(served, { speed: 'max' });
      // The browser hands an installed page the files it was opened with through its launch
      // queue, which only an installed page has: stood in for here.
      await page.evaluateOnNewDocument(() => {
        Object.defineProperty(window, 'launchQueue', {
          value: { setConsumer(consumer) { window.launched = consumer; } },
        });
      });
      await page.reload();
      await page.waitForFunction(() => typeof window.launched === 'function');
      await page.evaluate(async () => {
        const photo = async (colour, name) => {
          const canvas = new OffscreenCanvas(64, 48);
          const context = canvas.getContext('2d');
          context.fillStyle = colour;
          context.fillRect(0, 0, 64, 48);
          return new File([await canvas.convertToBlob({ type: 'image/png' })], name, { type: 'image/png' });
        };
        const files = [await photo('#48c', 'a.png'), await photo('#c84', 'b.png')];
        await window.launched({ files: files.map((file) => ({ getFile: async () => file })) });
      });
      await page.waitForFunction(() => /your photos \(pic1.raw: yes, pic2.raw: yes\)/.test(document.querySelector('#pictures').textContent));
      assert.deepEqual(errors, []);
    } finally {
      await served.close();
    }
  });
});
