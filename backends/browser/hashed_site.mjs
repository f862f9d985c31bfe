// Copies the page's files from the folder they were built in to the site, every file the page
// loads renamed with its content's hash (page.js becomes page.1f2e3d4c5b.js) and every reference
// to it in the other files rewritten to match. A name then always means the same bytes: a browser
// may keep a file for as long as it likes, and a tab never mixes files of two versions. Kept by
// their names: index.html (the address people open), the example pictures (a folder the address
// names) and the license texts beside the modules. Also writes NAMES, a JSON map from the built
// names to the site's, for the tests.
//
//   node hashed_site.mjs BUILT SITE NAMES
import { createHash } from 'node:crypto';
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, extname, join, posix } from 'node:path';

const [built, site, namesFile] = process.argv.slice(2);
if (!namesFile) {
  console.error('usage: node hashed_site.mjs BUILT SITE NAMES');
  process.exit(2);
}

const KEPT_NAMES = [/^index\.html$/, /^examples\//, /LICENSE/];
// Files whose text may name other files.
const TEXT = new Set(['.html', '.js', '.mjs', '.css', '.webmanifest']);

const files = (function list(folder) {
  return readdirSync(join(built, folder), { withFileTypes: true }).flatMap((entry) => {
    const name = folder ? `${folder}/${entry.name}` : entry.name;
    return entry.isDirectory() ? list(name) : [name];
  });
})('').sort();
const hashed = files.filter((name) => !KEPT_NAMES.some((kept) => kept.test(name)));

const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
// A reference is the other file's path relative to this one's folder, whole, within quotes or
// url(...), with or without "./" before it.
function referencePattern(from, to) {
  const path = posix.relative(posix.dirname(from), to);
  return new RegExp(`(?<=['"\`(])(\\./)?${escape(path)}(?=['"\`)?#])`, 'g');
}

const finalNames = new Map();
const contents = new Map();
const visiting = new Set();

// The file's name in the site, its references renamed first (so a change in a module a file
// loads changes that file's name too).
function finalName(name) {
  if (finalNames.has(name)) return finalNames.get(name);
  if (visiting.has(name)) throw new Error(`${name} is named by a file it names: no content hash can settle`);
  visiting.add(name);
  let bytes = readFileSync(join(built, name));
  if (TEXT.has(extname(name))) {
    let text = bytes.toString('utf8');
    for (const other of hashed) {
      if (other === name) continue;
      if (!referencePattern(name, other).test(text)) continue;
      const renamed = posix.relative(posix.dirname(name), finalName(other));
      text = text.replace(referencePattern(name, other), (_whole, dot) => `${dot ?? ''}${renamed}`);
    }
    bytes = Buffer.from(text, 'utf8');
  }
  visiting.delete(name);
  let renamed = name;
  if (hashed.includes(name)) {
    const digest = createHash('sha256').update(bytes).digest('hex').slice(0, 10);
    const extension = extname(name);
    renamed = `${name.slice(0, name.length - extension.length)}.${digest}${extension}`;
  }
  finalNames.set(name, renamed);
  contents.set(renamed, bytes);
  return renamed;
}

for (const name of files) finalName(name);
rmSync(site, { recursive: true, force: true });
for (const [name, bytes] of contents) {
  mkdirSync(dirname(join(site, name)), { recursive: true });
  writeFileSync(join(site, name), bytes);
}
writeFileSync(namesFile, `${JSON.stringify(Object.fromEntries(finalNames), null, 2)}\n`);
