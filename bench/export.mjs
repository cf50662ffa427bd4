// Benchmark of the exports in headless Chromium: pages per second for a generated 100-page
// OFD and for tracemonkey.pdf (unturned and turned), to the picture PDF, to a PNG archive,
// to one PNG file per page (as `lumvo --convert --to png` writes them), with the browser's
// peak memory (resident set of all its processes). The vector PDF, which needs the host's
// stand-in fonts, has its own benchmark: bench/vector-export.mjs.
// Every export writes into a sink that counts and drops its bytes, as the streamed save to
// the host does, so a rise in memory is the export's own.
// Usage: node bench/export.mjs [pages]   (pages of the generated OFD, default 100)
import { openBrowser, TEST_PAGE } from '../tests/support/browser.mjs';
import { corpus } from '../tests/support/paths.mjs';
import { printTable } from './ofd-table.mjs';
import { generateOfd } from '../tools/gen-ofd.mjs';
import { measureInPage } from './browser-memory.mjs';

const pageCount = Number(process.argv[2]) || 100;

const RUN = async ({ url, kind, target, turn }) => {
  const ex = await import('/ui/js/exporter.js');
  const bytes = new Uint8Array(await (await fetch(url)).arrayBuffer());
  const mod = kind === 'pdf' ? await import('/ui/js/pdf.js') : await import('/ui/js/ofd.js');
  const doc = kind === 'pdf' ? await mod.parsePdf(bytes.slice()) : await mod.parseOfd(bytes.slice());
  const rotOf = () => turn;
  let size = 0;
  const sink = { write: (b) => { size += b.byteLength; }, close: async () => size, abort: async () => {} };
  const t0 = performance.now();
  if (target === 'pdf') await ex.exportDocAsPdf(doc, kind, bytes, () => {}, { rotOf, sink });
  else if (target === 'zip') await ex.exportDocAsPngZip(doc, kind, 'bench', () => {}, { rotOf, sink });
  else await ex.exportDocAsPngFiles(doc, kind, (n, png) => { size += png.byteLength; }, () => {}, { rotOf });
  const ms = performance.now() - t0;
  if (doc.destroy) await doc.destroy();
  return { ms, pages: doc.pages.length, size };
};

const TARGET_NAMES = { pdf: 'picture PDF', zip: 'PNG zip', png: 'PNG files' };

const mounts = {
  '/bench/gen.ofd': { body: generateOfd(pageCount), type: 'application/octet-stream' },
  '/bench/warm-up.ofd': { body: generateOfd(3), type: 'application/octet-stream' },
};
const ctx = await openBrowser({ mounts });
const ofdTargets = ['pdf', 'zip', 'png'];
const jobs = ofdTargets.map((target) => [`generated ${pageCount}-page OFD`, { url: '/bench/gen.ofd', kind: 'ofd', target, turn: 0 }]);
if (corpus('pdf')) {
  for (const turn of [0, 90]) {
    for (const target of ['pdf', 'zip']) jobs.push([`tracemonkey.pdf turned ${turn}`, { url: '/corpus/pdf/tracemonkey.pdf', kind: 'pdf', target, turn }]);
  }
} else {
  console.log('document corpus not found: tracemonkey.pdf skipped');
}
const rows = [];
try {
  // The browser's first export pays for its start-up (code, fonts, caches): not the first row's.
  await ctx.page.goto(ctx.url(TEST_PAGE));
  for (const target of ['pdf', 'zip']) await ctx.page.evaluate(RUN, { url: '/bench/warm-up.ofd', kind: 'ofd', target, turn: 0 });
  for (const [what, arg] of jobs) {
    await ctx.page.goto(ctx.url(TEST_PAGE)); // a fresh page for each export
    const r = await measureInPage(ctx.page, RUN, arg);
    rows.push([what, TARGET_NAMES[arg.target], r.pages, (r.ms / 1000).toFixed(2), (r.pages / (r.ms / 1000)).toFixed(1), r.cpu.toFixed(1), (r.pages / r.cpu).toFixed(1), (r.size / 1048576).toFixed(1), r.peak.toFixed(0), (r.peak - r.base).toFixed(0)]);
  }
} finally {
  await ctx.close();
}
printTable('Export throughput (headless Chromium)', ['document', 'to', 'pages', 's', 'pages/s', 'CPU s', 'pages/CPU s', 'output MB', 'peak RSS MB', 'rise MB'], rows);
