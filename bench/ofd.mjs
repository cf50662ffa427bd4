// Benchmark of the OFD engine in headless Chromium: for every corpus document and for
// generated documents of 10 and 1,000 pages, the median time of parseOfd and of
// renderPage per page, with the fonts declared and embedded; then page 1 against the
// last page of the large document, and the opening ratio of 1,000 to 10 pages.
// Usage: node bench/ofd.mjs [--runs N] [--pages N] [--generated-only]   (defaults: 5 runs, 1000 pages)
import { readdirSync } from 'node:fs';
import { loadavg } from 'node:os';
import { openBrowser, TEST_PAGE } from '../tests/support/browser.mjs';
import { corpus } from '../tests/support/paths.mjs';
import { generateOfd } from '../tools/gen-ofd.mjs';
import { median, printTable } from './ofd-table.mjs';

function options(argv) {
  const o = { runs: 5, pages: 1000, corpus: true };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--runs') o.runs = Math.max(1, Number(argv[++i]) || 5);
    else if (argv[i] === '--pages') o.pages = Math.max(11, Number(argv[++i]) || 1000);
    else if (argv[i] === '--generated-only') o.corpus = false;
  }
  return o;
}

/**
 * In the page: parse `runs` times (each Document released but the last), then render
 * every page (at most `maxPages`) `runs` times after one warm-up render.
 */
async function measure(page, url, runs, maxPages) {
  return page.evaluate(async ([u, n, cap]) => {
    const ofd = await import('/ui/js/ofd.js');
    const bytes = new Uint8Array(await (await fetch(u)).arrayBuffer());
    const parse = [];
    let doc;
    for (let k = 0; k < n; k++) {
      if (doc) ofd.releaseDocument(doc);
      const t0 = performance.now();
      try {
        doc = await ofd.parseOfd(bytes);
      } catch (e) {
        return { error: String(e.message), size: bytes.length };
      }
      parse.push(performance.now() - t0);
    }
    const fonts = [...doc.fonts.values()];
    const pages = Math.min(doc.pages.length, cap);
    const perPage = [];
    let failed = 0;
    for (let i = 0; i < pages; i++) {
      const times = [];
      try {
        await ofd.renderPage(doc, i, 0);
        for (let k = 0; k < n; k++) {
          const t0 = performance.now();
          await ofd.renderPage(doc, i, 0);
          times.push(performance.now() - t0);
        }
        perPage.push(times.sort((a, b) => a - b)[times.length >> 1]);
      } catch {
        failed++;
      }
    }
    ofd.releaseDocument(doc);
    return {
      size: bytes.length, parse, perPage, failed, pageCount: doc.pages.length,
      declared: fonts.length, files: fonts.filter((f) => f.file).length, embedded: fonts.filter((f) => f.embedded).length,
    };
  }, [url, runs, maxPages]);
}

/** Cold and warm render times of the first and the last page of a Document. */
async function firstAndLast(page, url, runs) {
  return page.evaluate(async ([u, n]) => {
    const ofd = await import('/ui/js/ofd.js');
    const doc = await ofd.parseOfd(new Uint8Array(await (await fetch(u)).arrayBuffer()));
    const last = doc.pages.length - 1;
    await ofd.renderPage(doc, last >> 1, 0); // image URL and measuring context made here
    const time = async (i) => { const t0 = performance.now(); await ofd.renderPage(doc, i, 0); return performance.now() - t0; };
    const out = { count: doc.pages.length, cold: [await time(0), await time(last)], first: [], last: [] };
    for (let k = 0; k < n; k++) { out.first.push(await time(0)); out.last.push(await time(last)); }
    ofd.releaseDocument(doc);
    return out;
  }, [url, runs]);
}

/**
 * parseOfd of two documents in alternation, so that a busy machine slows both alike; per
 * sample of BATCH parses, the mean wall time and CPU time of the page's process per parse.
 */
const BATCH = 5; // parses per sample: the process CPU clock ticks in steps of several ms

async function alternateParse(page, urls, runs) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const cpuSeconds = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ProcessTime').value;
  await page.evaluate(async (us) => {
    window.benchOfd = await import('/ui/js/ofd.js');
    window.benchBytes = await Promise.all(us.map(async (u) => new Uint8Array(await (await fetch(u)).arrayBuffer())));
  }, urls);
  const wall = urls.map(() => []);
  const cpu = urls.map(() => []);
  for (let k = 0; k <= runs; k++) {
    for (let i = 0; i < urls.length; i++) {
      const c0 = await cpuSeconds();
      const w = await page.evaluate(async ([index, count]) => {
        let t = 0;
        for (let j = 0; j < count; j++) {
          const t0 = performance.now();
          const doc = await window.benchOfd.parseOfd(window.benchBytes[index]);
          t += performance.now() - t0;
          window.benchOfd.releaseDocument(doc);
        }
        return t / count;
      }, [i, BATCH]);
      const c1 = await cpuSeconds();
      if (k > 0) { wall[i].push(w); cpu[i].push(((c1 - c0) * 1000) / BATCH); } // the first round warms up
    }
  }
  await cdp.detach();
  return { wall, cpu };
}

const ms = (v) => v.toFixed(2);

async function main() {
  const { runs, pages, corpus: withCorpus } = options(process.argv.slice(2));
  const small = generateOfd(10);
  const large = generateOfd(pages);
  const ctx = await openBrowser({
    mounts: {
      '/bench/gen-10.ofd': { body: small, type: 'application/octet-stream' },
      [`/bench/gen-${pages}.ofd`]: { body: large, type: 'application/octet-stream' },
    },
  });
  try {
    await ctx.page.goto(ctx.url(TEST_PAGE));
    const dir = withCorpus ? corpus('ofd') : null;
    const docs = [
      ...(dir ? readdirSync(dir).filter((f) => f.toLowerCase().endsWith('.ofd')).sort().map((f) => [f, `/corpus/ofd/${encodeURIComponent(f)}`]) : []),
      ['generated, 10 pages', '/bench/gen-10.ofd'],
      [`generated, ${pages} pages`, `/bench/gen-${pages}.ofd`],
    ];
    if (withCorpus && !dir) console.log('document corpus not found: only generated documents are measured');
    const rows = [];
    for (const [name, url] of docs) {
      const r = await measure(ctx.page, url, runs, name.startsWith('generated') ? 50 : Infinity);
      if (r.error) {
        rows.push([name, (r.size / 1024).toFixed(0), '-', '-', `fails: ${r.error.slice(0, 40)}`, '-', '-']);
        continue;
      }
      const pagesCol = r.perPage.length < r.pageCount ? `${r.pageCount} (${r.perPage.length} drawn)` : r.pageCount;
      rows.push([
        name, (r.size / 1024).toFixed(0), pagesCol, `${r.declared} / ${r.files} / ${r.embedded}`,
        ms(median(r.parse)), r.perPage.length ? ms(median(r.perPage)) : '-', r.perPage.length ? ms(Math.max(...r.perPage)) : '-',
      ].concat(r.failed ? [`${r.failed} failed`] : []));
    }
    printTable(`OFD parseOfd and renderPage in Chromium, medians of ${runs} runs (render: median over pages of each page's median)`,
      ['document', 'KiB', 'pages', 'fonts declared / with file / embedded', 'parse ms', 'render ms/page', 'slowest page ms'], rows);

    const fl = await firstAndLast(ctx.page, `/bench/gen-${pages}.ofd`, Math.max(runs, 9));
    printTable(`Generated ${fl.count}-page document: page 1 against page ${fl.count}`, ['page', 'first render ms', `median of ${Math.max(runs, 9)} ms`], [
      ['1', ms(fl.cold[0]), ms(median(fl.first))],
      [String(fl.count), ms(fl.cold[1]), ms(median(fl.last))],
    ]);
    const n = Math.max(runs, 9);
    const alt = await alternateParse(ctx.page, ['/bench/gen-10.ofd', `/bench/gen-${pages}.ofd`], n);
    const [w10, wN] = alt.wall.map(median);
    const [c10, cN] = alt.cpu.map(median);
    printTable(`Opening, 10 against ${pages} pages in alternation (medians of ${n} samples of ${BATCH} parses)`, ['document', 'wall ms', 'page process CPU ms'], [
      ['10 pages', ms(w10), ms(c10)], [`${pages} pages`, ms(wN), ms(cN)],
    ]);
    console.log(`\nmachine load average (1 min) at the end: ${loadavg()[0].toFixed(1)}; wall times from a busy machine are noisy, CPU times less so`);
    console.log(`opening ${pages} pages / opening 10 pages: ${(wN / w10).toFixed(2)} by wall time, ${(cN / c10).toFixed(2)} by CPU time (goal: below 3)`);
  } finally {
    await ctx.close();
  }
}

await main();
