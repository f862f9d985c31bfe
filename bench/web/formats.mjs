// Which picture formats a browser decodes for the page: paints a small picture, writes it in each
// format libvips can write (vips, from libvips-tools), and has the page decode each in the
// browser, printing what it decoded or the line it shows. Needs the built page
// (scripts/web --build-only) and npm ci in tests/browser.
//   node bench/web/formats.mjs [firefox]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from '../../tests/browser/browser.mjs';
import { serve } from '../../tests/browser/static_server.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const formats = ['jpg', 'png', 'webp', 'gif', 'bmp', 'avif', 'heic', 'tif', 'jxl'];
const work = mkdtempSync(join(tmpdir(), 'bandsweep-formats-'));
// The site names its files by their contents: the build's map gives photos.js's name.
const photosName = JSON.parse(readFileSync(join(root, 'build-web', 'site-names.json'), 'utf8'))['photos.js'];
const server = await serve({ '/': join(root, 'build-web', 'site'), '/pictures/': work });
const browser = await launchBrowser(process.argv[2]);
try {
  execFileSync('vips', ['gaussnoise', join(work, 'noise.v'), '96', '64']);
  const made = formats.filter((format) => {
    try {
      execFileSync('vips', ['copy', join(work, 'noise.v'), join(work, `picture.${format}`)], { stdio: 'ignore' });
      return true;
    } catch {
      return false;
    }
  });
  const page = await browser.newPage();
  await page.goto(server.url);
  const version = await browser.version();
  console.log(`${version}\n\n| format | decoded |\n|---|---|`);
  for (const format of made) {
    const result = await page.evaluate(async (name, photos) => {
      const { decodePhoto } = await import(photos);
      const blob = await (await fetch(`pictures/${name}`)).blob();
      try {
        const { width, height } = await decodePhoto(new File([blob], name));
        return `yes, ${width} x ${height}`;
      } catch (error) {
        return `no: "${error.message}"`;
      }
    }, `picture.${format}`, `./${photosName}`);
    console.log(`| ${format} | ${result} |`);
  }
} finally {
  await browser.close();
  await server.close();
  rmSync(work, { recursive: true, force: true });
}
