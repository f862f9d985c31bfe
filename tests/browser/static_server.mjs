// A static file server on 127.0.0.1 and a free port, as any static host serves the page: folders
// mounted at URL prefixes, nothing else. It stops when closed. It can be made a careless host
// too: files' dates sent and honoured (Last-Modified, If-Modified-Since) with no Cache-Control,
// other content types, a failure answered once for a path.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.gif': 'image/gif',
  '.webp': 'image/webp',
  '.mp4': 'video/mp4',
  '.webmanifest': 'application/manifest+json',
};

// mounts: { '/': siteFolder, '/fixtures/': otherFolder }. options.dates: send each file's date
// as Last-Modified and answer If-Modified-Since, as most static hosts do, with no Cache-Control;
// options.types: content types by extension over the usual ones ({ '.wasm':
// 'application/octet-stream' }). Resolves to { url, close(), mount(prefix, folder) (serve
// another folder there from now on: the site updated), failOnce(pattern, status) (answer the
// next request whose path matches with that status) }.
export async function serve(mounts, { dates = false, types = {} } = {}) {
  const served = { ...mounts };
  const prefixes = Object.keys(served).sort((a, b) => b.length - a.length);
  const failures = [];
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const failure = failures.findIndex(({ pattern }) => pattern.test(path));
    if (failure >= 0) {
      response.writeHead(failures.splice(failure, 1)[0].status).end();
      return;
    }
    const prefix = prefixes.find((p) => path.startsWith(p));
    const relative = normalize(path.slice(prefix.length) || 'index.html');
    if (relative.startsWith('..')) {
      response.writeHead(403).end();
      return;
    }
    try {
      const file = join(served[prefix], relative.endsWith('/') ? `${relative}index.html` : relative);
      const headers = { 'Content-Type': { ...TYPES, ...types }[extname(file)] ?? 'application/octet-stream' };
      if (dates) {
        const modified = new Date(Math.floor((await stat(file)).mtimeMs / 1000) * 1000);
        const since = Date.parse(request.headers['if-modified-since'] ?? '');
        if (since >= modified.getTime()) {
          response.writeHead(304).end();
          return;
        }
        headers['Last-Modified'] = modified.toUTCString();
      }
      const body = await readFile(file);
      response.writeHead(200, headers);
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    mount: (prefix, folder) => { served[prefix] = folder; },
    failOnce: (pattern, status) => { failures.push({ pattern, status }); },
    // Open connections end too: the page finds no server at all, as offline.
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}
