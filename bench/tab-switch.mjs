// Benchmark of switching tabs in headless Chromium (no host): two open 1,000-page documents (a
// generated OFD and a generated PDF), each scrolled to its middle; then switches back and forth.
// Prints the time of a switch (the call to the next painted frame) and how many drawings the
// switches caused, and how many of those drew a page or thumbnail that had been drawn before.
// Usage: node bench/tab-switch.mjs [--switches N] [--pages N]   (defaults: 20 switches, 1000 pages)
import { openBrowser } from '../tests/support/browser.mjs';
import { generateOfd } from '../tools/gen-ofd.mjs';
import { makePdf } from '../tests/browser/pdf-fixtures.mjs';
import { median, printLoad, printTable } from './ofd-table.mjs';

function options(argv) {
  const o = { switches: 20, pages: 1000 };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--switches') o.switches = Math.max(2, Number(argv[++i]) || 20);
    else if (argv[i] === '--pages') o.pages = Math.max(10, Number(argv[++i]) || 1000);
  }
  return o;
}

const pct = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];

/** Opens a document and waits until its view is drawn and its queue idle; counts its drawings. */
async function openAndSettle(page, path) {
  await page.evaluate(async (p) => {
    await window.__lumvo.open(p);
    const v = window.__lumvo.viewer();
    const engine = v.engine;
    const render = engine.render.bind(engine);
    v.drawLog = [];
    engine.render = (i, opts) => {
      v.drawLog.push(`${opts.purpose}:${i}`);
      return render(i, opts);
    };
    const stage = document.getElementById('stage');
    stage.scrollTop = stage.scrollHeight / 2;
  }, path);
  await settle(page);
}

function settle(page) {
  return page.waitForFunction(() => {
    const v = window.__lumvo.viewer();
    const s = v.stats();
    return s.queueIdle && v.visiblePages && s.drawn.includes(v.visiblePages[0]) && !v.zoomTimer;
  }, null, { timeout: 120000, polling: 100 });
}

async function main() {
  const o = options(process.argv.slice(2));
  const pdfPages = Array.from({ length: o.pages }, (_, i) => ({ w: 595, h: 842, text: `Page ${i + 1}`, box: true }));
  const ctx = await openBrowser({
    mounts: {
      '/bench/a.ofd': { body: generateOfd(o.pages), type: 'application/ofd' },
      '/bench/b.pdf': { body: makePdf({ pages: pdfPages }), type: 'application/pdf' },
    },
  });
  try {
    const { page } = ctx;
    await page.goto(ctx.url('/ui/index.html'));
    await page.waitForFunction(() => !!window.__lumvo);
    await openAndSettle(page, '/bench/a.ofd');
    await openAndSettle(page, '/bench/b.pdf');
    const before = await page.evaluate(() => window.__lumvo.tabs.map((t) => t.id));
    const times = [];
    const sync = [];
    for (let k = 0; k < o.switches; k++) {
      const id = before[k % 2];
      const t = await page.evaluate((tabId) => new Promise((resolve) => {
        const t0 = performance.now();
        window.__lumvo.switch(tabId);
        const t1 = performance.now();
        requestAnimationFrame(() => setTimeout(() => resolve([performance.now() - t0, t1 - t0]), 0));
      }), id);
      times.push(t[0]);
      sync.push(t[1]);
      await settle(page);
    }
    const draws = await page.evaluate(async () => {
      const { state } = await import('/ui/js/app/state.js');
      return state.tabs.map((t) => t.viewer.drawLog);
    });
    const opened = await page.evaluate(() => window.__lumvo.tabs.map((t) => t.name));
    const counts = draws.map((log) => {
      const seen = new Set();
      let again = 0;
      for (const d of log) {
        if (seen.has(d)) again += 1;
        seen.add(d);
      }
      return { total: log.length, again };
    });
    printTable(`Switching between two open ${o.pages}-page documents (${o.switches} switches)`, ['measure', 'value'], [
      ['switch, call to next frame: median (ms)', median(times).toFixed(1)],
      ['switch, call to next frame: p95 (ms)', pct(times, 0.95).toFixed(1)],
      ['switch, call to next frame: max (ms)', Math.max(...times).toFixed(1)],
      ['switch, the call itself: median (ms)', median(sync).toFixed(1)],
      ...opened.map((name, k) => [`drawings of ${name} after it was opened and scrolled`, String(counts[k].total)]),
      ...opened.map((name, k) => [`drawings of ${name} that drew a page or thumbnail again`, String(counts[k].again)]),
    ]);
    printLoad();
  } finally {
    await ctx.close();
  }
}

await main();
