// Benchmark of the vector PDF writer in headless Chromium: pages per second, the browser's
// peak memory and the output size for the generated OFD, beside the picture PDF of the
// same document; and the corpus's sample invoice (stand-in system fonts).
// Usage: node bench/vector-export.mjs [pages]   (pages of the generated OFD, default 100)
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { openBrowser, TEST_PAGE } from '../tests/support/browser.mjs';
import { corpus } from '../tests/support/paths.mjs';
import { installVectorExport } from '../tests/support/vector-pdf.mjs';
import { generateOfd } from '../tools/gen-ofd.mjs';
import { printTable } from './ofd-table.mjs';
import { measureInPage } from './browser-memory.mjs';

const pageCount = Number(process.argv[2]) || 100;

const VECTOR = ({ url }) => window.vectorPdf(url, { keep: false });
const PICTURE = async ({ url }) => {
  const ex = await import('/ui/js/exporter.js');
  const ofd = await import('/ui/js/ofd.js');
  const doc = await ofd.parseOfd(new Uint8Array(await (await fetch(url)).arrayBuffer()));
  const t0 = performance.now();
  const { blob } = await ex.exportDocAsPdf(doc, 'ofd', null, () => {}, {});
  return { ms: performance.now() - t0, pages: doc.pages.length, size: blob.size, pictureFallbacks: doc.pages.length };
};

const mounts = { '/bench/gen.ofd': { body: generateOfd(pageCount), type: 'application/octet-stream' } };
if (corpus('ofd')) mounts['/bench/invoice.ofd'] = { body: readFileSync(join(corpus('ofd'), '发票示例.ofd')) };
const jobs = [
  [`generated ${pageCount}-page OFD`, 'vector PDF', VECTOR, '/bench/gen.ofd'],
  [`generated ${pageCount}-page OFD`, 'picture PDF', PICTURE, '/bench/gen.ofd'],
];
if (mounts['/bench/invoice.ofd']) jobs.push(['发票示例.ofd', 'vector PDF', VECTOR, '/bench/invoice.ofd'], ['发票示例.ofd', 'picture PDF', PICTURE, '/bench/invoice.ofd']);
else console.log('document corpus not found: the sample invoice skipped');

const ctx = await openBrowser({ mounts });
const rows = [];
const sizes = new Map();
try {
  for (const [what, to, run, url] of jobs) {
    await ctx.page.goto(ctx.url(TEST_PAGE)); // a fresh page for each export
    await installVectorExport(ctx);
    const r = await measureInPage(ctx.page, run, { url });
    if (r.error) throw new Error(`${what} → ${to}: ${r.message}`);
    sizes.set(`${what} ${to}`, r.size);
    rows.push([what, to, r.pages, r.pictureFallbacks, (r.ms / 1000).toFixed(2), (r.pages / (r.ms / 1000)).toFixed(1), (r.size / 1024).toFixed(0), r.peak.toFixed(0), (r.peak - r.base).toFixed(0)]);
  }
} finally {
  await ctx.close();
}
printTable('Vector PDF export (headless Chromium)', ['document', 'to', 'pages', 'as pictures', 's', 'pages/s', 'output KB', 'peak RSS MB', 'rise MB'], rows);
for (const [what] of jobs.filter((_, i) => i % 2 === 0)) {
  const ratio = sizes.get(`${what} vector PDF`) / sizes.get(`${what} picture PDF`);
  console.log(`${what}: vector PDF is ${(ratio * 100).toFixed(1)}% of the picture PDF (1/${(1 / ratio).toFixed(0)})`);
}
