// Benchmark of the exports in headless Chromium: pages per second for a generated 100-page
// OFD and for tracemonkey.pdf (unturned and turned), to the picture PDF, to a PNG archive,
// to one PNG file per page (as `lumvo --convert --to png` writes them) and, once it is in,
// to the vector PDF, with the browser's peak memory (resident set of all its processes).
// Every export writes into a sink that counts and drops its bytes, as the streamed save to
// the host does, so a rise in memory is the export's own.
// Usage: node bench/export.mjs [pages]   (pages of the generated OFD, default 100)
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { openBrowser, TEST_PAGE } from '../tests/support/browser.mjs';
import { corpus } from '../tests/support/paths.mjs';
import { printTable } from './ofd-table.mjs';
import { generateOfd } from '../tools/gen-ofd.mjs';

const pageCount = Number(process.argv[2]) || 100;

/** The processes descending from this one (the browser's), with their parent map. */
function browserPids() {
  const parent = new Map();
  for (const pid of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      parent.set(pid, readFileSync(`/proc/${pid}/status`, 'utf8').match(/^PPid:\s+(\d+)/m)[1]);
    } catch { /* process ended meanwhile */ }
  }
  const mine = (pid) => {
    for (let p = pid, hops = 0; p && p !== '0' && hops < 20; p = parent.get(p), hops++) if (p === String(process.pid)) return true;
    return false;
  };
  return [...parent.keys()].filter((pid) => pid !== String(process.pid) && mine(pid));
}

/**
 * CPU seconds used so far by the browser's processes (user + system). On a shared machine
 * the wall-clock rate depends on the other load; pages per CPU second does not.
 */
function browserCpuSeconds() {
  let ticks = 0;
  for (const pid of browserPids()) {
    try {
      const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch { /* ended */ }
  }
  return ticks / 100;
}

/** Resident memory in MB of every process descending from this one (the browser). */
function browserRssMB() {
  let kb = 0;
  for (const pid of browserPids()) {
    try {
      kb += Number((readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+)/m) || [0, 0])[1]);
    } catch { /* ended */ }
  }
  return kb / 1024;
}

async function measure(ctx, job) {
  const base = browserRssMB();
  let peak = base;
  const timer = setInterval(() => { peak = Math.max(peak, browserRssMB()); }, 100);
  try {
    const cpu0 = browserCpuSeconds();
    const r = await ctx.page.evaluate(job.run, job.arg);
    const cpu = browserCpuSeconds() - cpu0;
    peak = Math.max(peak, browserRssMB());
    return { ...r, peak, base, cpu };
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
  let size = 0;
  const sink = { write: (b) => { size += b.byteLength; }, close: async () => size, abort: async () => {} };
  const t0 = performance.now();
  if (target === 'pdf') await ex.exportDocAsPdf(doc, kind, bytes, () => {}, { rotOf, sink });
  else if (target === 'zip') await ex.exportDocAsPngZip(doc, kind, 'bench', () => {}, { rotOf, sink });
  else if (target === 'png') await ex.exportDocAsPngFiles(doc, kind, (n, png) => { size += png.byteLength; }, () => {}, { rotOf });
  else await ex.exportOfdVectorPdf(doc, { rotations: doc.pages.map(() => turn), sink });
  const ms = performance.now() - t0;
  if (doc.destroy) await doc.destroy();
  return { ms, pages: doc.pages.length, size };
};

const HAS_VECTOR = /exportOfdVectorPdf/.test(readFileSync(new URL('../ui/js/exporter.js', import.meta.url), 'utf8'));
const TARGET_NAMES = { pdf: 'picture PDF', zip: 'PNG zip', png: 'PNG files', vector: 'vector PDF' };

const mounts = { '/bench/gen.ofd': { body: generateOfd(pageCount), type: 'application/octet-stream' } };
const ctx = await openBrowser({ mounts });
const ofdTargets = ['pdf', 'zip', 'png', ...(HAS_VECTOR ? ['vector'] : [])];
const jobs = ofdTargets.map((target) => [`generated ${pageCount}-page OFD`, { url: '/bench/gen.ofd', kind: 'ofd', target, turn: 0 }]);
if (!HAS_VECTOR) console.log('vector PDF writer not in this build: its row is left out');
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
    rows.push([what, TARGET_NAMES[arg.target], r.pages, (r.ms / 1000).toFixed(2), (r.pages / (r.ms / 1000)).toFixed(1), r.cpu.toFixed(1), (r.pages / r.cpu).toFixed(1), (r.size / 1048576).toFixed(1), r.peak.toFixed(0), (r.peak - r.base).toFixed(0)]);
  }
} finally {
  await ctx.close();
}
printTable('Export throughput (headless Chromium)', ['document', 'to', 'pages', 's', 'pages/s', 'CPU s', 'pages/CPU s', 'output MB', 'peak RSS MB', 'rise MB'], rows);
