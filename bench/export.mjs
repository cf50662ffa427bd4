// Benchmark of the whole-document exports in headless Chromium: pages per second for a
// generated 100-page OFD and for tracemonkey.pdf (unturned and turned), to PDF and to a
// PNG archive, with the browser's peak memory (resident set of all its processes).
// Usage: node bench/export.mjs [pages]   (pages of the generated OFD, default 100)
import { join } from 'node:path';
import { openBrowser, TEST_PAGE } from '../tests/support/browser.mjs';
import { corpus } from '../tests/support/paths.mjs';
import { printTable } from './ofd-table.mjs';
import { browserRssMB } from './process-memory.mjs';
import { generateOfd } from '../tools/gen-ofd.mjs';

const pageCount = Number(process.argv[2]) || 100;

async function measure(ctx, job) {
  const base = browserRssMB();
  let peak = base;
  const timer = setInterval(() => { peak = Math.max(peak, browserRssMB()); }, 100);
  try {
    const r = await ctx.page.evaluate(job.run, job.arg);
    peak = Math.max(peak, browserRssMB());
    return { ...r, peak, base };
  } finally {
    clearInterval(timer);
  }
}

const RUN = async ({ url, kind, target, turn }) => {
  const ex = await import('/ui/js/exporter.js');
  const bytes = new Uint8Array(await (await fetch(url)).arrayBuffer());
  const mod = kind === 'pdf' ? await import('/ui/js/pdf.js') : await import('/ui/js/ofd.js');
  const doc = kind === 'pdf' ? await mod.parsePdf(bytes.slice()) : await mod.parseOfd(bytes.slice());
  const rotOf = () => turn;
  const t0 = performance.now();
  const blob = target === 'pdf'
    ? (await ex.exportDocAsPdf(doc, kind, bytes, () => {}, { rotOf })).blob
    : await ex.exportDocAsPngZip(doc, kind, 'bench', () => {}, { rotOf });
  const ms = performance.now() - t0;
  if (doc.destroy) await doc.destroy();
  return { ms, pages: doc.pages.length, size: blob.size };
};

const mounts = { '/bench/gen.ofd': { body: generateOfd(pageCount), type: 'application/octet-stream' } };
const ctx = await openBrowser({ mounts });
const jobs = [
  [`generated ${pageCount}-page OFD`, { url: '/bench/gen.ofd', kind: 'ofd', target: 'pdf', turn: 0 }],
  [`generated ${pageCount}-page OFD`, { url: '/bench/gen.ofd', kind: 'ofd', target: 'zip', turn: 0 }],
];
if (corpus('pdf')) {
  for (const turn of [0, 90]) {
    for (const target of ['pdf', 'zip']) jobs.push([`tracemonkey.pdf turned ${turn}`, { url: '/corpus/pdf/tracemonkey.pdf', kind: 'pdf', target, turn }]);
  }
} else {
  console.log('document corpus not found: tracemonkey.pdf skipped');
}
const rows = [];
try {
  for (const [what, arg] of jobs) {
    await ctx.page.goto(ctx.url(TEST_PAGE)); // a fresh page for each export
    const r = await measure(ctx, { run: RUN, arg });
    rows.push([what, arg.target === 'pdf' ? 'PDF' : 'PNG zip', r.pages, (r.ms / 1000).toFixed(2), (r.pages / (r.ms / 1000)).toFixed(1), (r.size / 1048576).toFixed(1), r.peak.toFixed(0), (r.peak - r.base).toFixed(0)]);
  }
} finally {
  await ctx.close();
}
printTable('Export throughput (headless Chromium)', ['document', 'to', 'pages', 's', 'pages/s', 'output MB', 'peak RSS MB', 'rise MB'], rows);
