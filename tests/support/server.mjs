// A small static file server for browser tests and benchmarks.
// Serves the repository root at "/", so the page is at /ui/index.html, and the
// shared document corpus at "/corpus/". Extra in-memory files can be mounted.
import { createServer } from 'node:http';
import { createReadStream, statSync } from 'node:fs';
import { extname, join, normalize, sep } from 'node:path';
import { corpusDir, repoRoot } from './paths.mjs';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.svg': 'image/svg+xml',
  '.ttf': 'font/ttf',
  '.otf': 'font/otf',
  '.pfb': 'application/x-font-type1',
  '.pdf': 'application/pdf',
  '.ofd': 'application/ofd',
  '.txt': 'text/plain; charset=utf-8',
};

function fileFor(urlPath) {
  const p = decodeURIComponent(urlPath.split('?')[0]);
  const [base, rest] = p.startsWith('/corpus/') ? [corpusDir, p.slice(8)] : [repoRoot, p.slice(1)];
  const full = normalize(join(base, rest));
  if (full !== base && !full.startsWith(base + sep)) return null;
  return full;
}

/**
 * Starts the server on a free loopback port.
 * `mounts` maps URL paths to { body: Buffer|string, type } served before the file system.
 */
export async function startServer({ mounts = {} } = {}) {
  const server = createServer((req, res) => {
    const path = decodeURIComponent(req.url.split('?')[0]);
    const m = mounts[path];
    if (m) {
      res.writeHead(200, { 'content-type': m.type || 'application/octet-stream', 'cache-control': 'no-store' });
      res.end(m.body);
      return;
    }
    const file = fileFor(req.url);
    let st;
    try { st = file && statSync(file); } catch { st = null; }
    if (!st || !st.isFile()) {
      res.writeHead(404, { 'content-type': 'text/plain' });
      res.end('not found');
      return;
    }
    res.writeHead(200, {
      'content-type': TYPES[extname(file).toLowerCase()] || 'application/octet-stream',
      'content-length': st.size,
      'cache-control': 'no-store',
    });
    createReadStream(file).pipe(res);
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}`,
    mounts,
    close: () => new Promise((ok) => server.close(ok)),
  };
}
