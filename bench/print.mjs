// Benchmark of preparing pages for print in headless Chromium: a generated OFD of 100
// pages (and a corpus PDF when present) prepared at 300 dpi one page at a time through the
// document engine's drawing for print, alone and
// with each page turned into the Base64 text the host receives. Prints pages per second,
// the average PNG size, and the browser's resident memory at the start, the peak in the
// first and in the second half of the run (flat memory: the halves are alike).
// Usage: node bench/print.mjs [pages]   (pages of the generated OFD, default 100)
import { openBrowser, TEST_PAGE } from '../tests/support/browser.mjs';
import { corpus } from '../tests/support/paths.mjs';
import { printTable } from './ofd-table.mjs';
import { browserRssMB } from './browser-memory.mjs';
import { generateOfd } from '../tools/gen-ofd.mjs';

const pageCount = Number(process.argv[2]) || 100;

const RUN = async ({ url, name, toHost }) => {
  const [pr, { openDocument }] = await Promise.all([import('/ui/js/print.js'), import('/ui/js/engine/open-document.js')]);
  const bytes = new Uint8Array(await (await fetch(url)).arrayBuffer());
  const engine = await openDocument(bytes, name);
  const source = pr.engineSource(engine);
  const base64Of = (blob) => new Promise((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result.length);
    reader.readAsDataURL(blob);
  });
  let bytesOut = 0;
  const t0 = performance.now();
  await pr.preparePages(source, {
    onProgress: (i, n) => window.benchProgress(i / n),
    deliver: async ({ blob }) => {
      bytesOut += blob.size;
      if (toHost) await base64Of(blob);
    },
  });
  const ms = performance.now() - t0;
  const pages = engine.pageCount;
  await engine.destroy();
  return { ms, pages, bytesOut };
};

const mounts = { '/bench/gen.ofd': { body: generateOfd(pageCount), type: 'application/octet-stream' } };
const ctx = await openBrowser({ mounts });
let half = 0;
const peaks = [0, 0];
await ctx.page.exposeFunction('benchProgress', (share) => { half = share > 0.5 ? 1 : 0; });
const jobs = [];
for (const toHost of [false, true]) jobs.push([`generated ${pageCount}-page OFD`, { url: '/bench/gen.ofd', name: 'gen.ofd', toHost }]);
if (corpus('pdf')) {
  for (const toHost of [false, true]) jobs.push(['160F-2019.pdf', { url: '/corpus/pdf/160F-2019.pdf', name: '160F-2019.pdf', toHost }]);
} else {
  console.log('document corpus not found: the PDF row is skipped');
}
const rows = [];
try {
  for (const [what, arg] of jobs) {
    await ctx.page.goto(ctx.url(TEST_PAGE)); // a fresh page for each run
    const base = browserRssMB();
    peaks.fill(base);
    half = 0;
    const timer = setInterval(() => { peaks[half] = Math.max(peaks[half], browserRssMB()); }, 100);
    const r = await ctx.page.evaluate(RUN, arg).finally(() => clearInterval(timer));
    rows.push([what, arg.toHost ? 'PNG + Base64' : 'PNG', r.pages, (r.ms / 1000).toFixed(1), (r.pages / (r.ms / 1000)).toFixed(2),
      (r.bytesOut / r.pages / 1024).toFixed(0), base.toFixed(0), peaks[0].toFixed(0), peaks[1].toFixed(0)]);
  }
} finally {
  await ctx.close();
}
printTable('Preparing pages for print at 300 dpi (headless Chromium)',
  ['document', 'each page to', 'pages', 's', 'pages/s', 'KB/page', 'RSS start MB', 'peak 1st half MB', 'peak 2nd half MB'], rows);
