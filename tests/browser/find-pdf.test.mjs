// Positioned text of PDF pages and find over it, in Chromium: character boxes where PDF.js
// puts its text, and counts that agree with PDF.js's own find controller.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { openBrowser, TEST_PAGE } from '../support/browser.mjs';
import { corpus } from '../support/paths.mjs';
import { makePdf } from './pdf-fixtures.mjs';

let ctx;
before(async () => {
  const pages = [{ w: 595, h: 842, text: 'Invoice 1234' }, { w: 842, h: 595, text: 'Total 5678' }];
  // long enough to be read through a second worker as well
  const long = Array.from({ length: 64 }, (_, i) => ({ w: 595, h: 842, text: `Page ${i + 1} Total ${(i + 1) * 7}`, rotate: i % 5 === 0 ? 90 : 0 }));
  ctx = await openBrowser({
    mounts: {
      '/fx/two.pdf': { body: makePdf({ pages }), type: 'application/pdf' },
      '/fx/long.pdf': { body: makePdf({ pages: long }), type: 'application/pdf' },
    },
  });
  await ctx.page.goto(ctx.url(TEST_PAGE));
  await ctx.page.evaluate(async () => {
    window.pdf = await import('/ui/js/pdf.js');
    const { createFindController } = await import('/ui/js/find/controller.js');
    window.openPdf = async (url) => pdf.parsePdf(new Uint8Array(await (await fetch(url)).arrayBuffer()));
    window.countOurs = async (doc, query, caseSensitive = false, textReader = null) => {
      const finder = createFindController({ pageCount: doc.pages.length, pageText: (i, o) => pdf.pdfPageText(doc, i, o), textReader });
      await new Promise((resolve) => {
        const off = finder.on(() => { if (finder.state().done) { off(); resolve(); } });
        finder.search(query, { caseSensitive });
      });
      return finder.state().total;
    };
  });
});
after(async () => { await ctx?.close(); });

test('character boxes lie on the page where PDF.js draws the item, in millimetres from the top left', async () => {
  const r = await ctx.page.evaluate(async () => {
    const doc = await openPdf('/fx/two.pdf');
    const [a, b] = [await pdf.pdfPageText(doc, 0), await pdf.pdfPageText(doc, 1)];
    // a run's properties may be read through its class: copied out as plain values
    const plain = (runs) => runs.map(({ str, chars, angle, vertical, fontSize }) => ({ str, chars, angle, vertical, fontSize }));
    return { a: plain(a.runs), b: plain(b.runs), sizes: doc.pages.map((p) => [p.w, p.h]) };
  });
  const run = r.a.find((x) => x.str.includes('Invoice'));
  assert.equal(run.chars.length, run.str.length);
  assert.equal(run.angle, 0);
  // left to right on one line, inside the page
  const xs = run.chars.map((c) => c.x);
  assert.deepEqual(xs, [...xs].sort((p, q) => p - q));
  assert.ok(run.chars.every((c) => c.y === run.chars[0].y && c.x >= 0 && c.x + c.w <= r.sizes[0][0] && c.y + c.h <= r.sizes[0][1]));
  assert.ok(run.fontSize > 3 && run.fontSize < 12, `font size ${run.fontSize} mm`);
  assert.ok(r.b.some((x) => x.str.includes('Total') && x.chars.every((c) => c.x + c.w <= r.sizes[1][0])));
});

test('a cancelled request rejects with an AbortError', async () => {
  const message = await ctx.page.evaluate(async () => {
    const doc = await openPdf('/fx/two.pdf');
    const abort = new AbortController();
    abort.abort();
    try { await pdf.pdfPageText(doc, 0, { signal: abort.signal }); return 'resolved'; } catch (e) { return e.name; }
  });
  assert.equal(message, 'AbortError');
});

test('a page\'s text is asked of the worker once for its text layer, find and copying together', async () => {
  const r = await ctx.page.evaluate(async () => {
    const doc = await openPdf('/fx/two.pdf');
    const proxy = await (await import('/ui/js/pdf/document.js')).pageProxy(doc, 0);
    let asked = 0;
    const read = proxy.getTextContent.bind(proxy);
    proxy.getTextContent = (options) => { asked += 1; return read(options); };
    const [layer, text] = await Promise.all([pdf.renderPdfTextLayer(doc, 0, 600), pdf.pdfPageText(doc, 0)]);
    const copied = await pdf.getPdfText(doc, 0);
    return { asked, hasText: layer.hasText, runs: text.runs.map((run) => run.str).join(''), copied };
  });
  assert.equal(r.asked, 1);
  assert.ok(r.hasText && r.runs.includes('Invoice') && r.copied.includes('Invoice'), JSON.stringify(r));
});

const pdfDir = corpus('pdf');
const skip = pdfDir && existsSync(join(pdfDir, 'tracemonkey.pdf')) ? false : 'corpus PDF tracemonkey.pdf absent';

test('counts agree with PDF.js\'s find controller on tracemonkey.pdf', { skip }, async () => {
  const queries = [['trace', false], ['TraceMonkey', false], ['JavaScript', true], ['of the', false], ['loop', false], ['x86', false], ['compiler', false]];
  const r = await ctx.page.evaluate(async (queries) => {
    const { pdfjsFind } = await import('/tests/support/pdfjs-find.js');
    const doc = await openPdf('/corpus/pdf/tracemonkey.pdf');
    const out = [];
    for (const [q, cs] of queries) out.push([q, await countOurs(doc, q, cs), (await pdfjsFind(doc.pdf, q, { caseSensitive: cs })).total]);
    return out;
  }, queries);
  for (const [q, ours, theirs] of r) assert.ok(theirs > 0 && ours === theirs, `${q}: ours ${ours}, PDF.js ${theirs}`);
});

test('runs cover the spans of PDF.js\'s own text layer, pages stored turned included', { skip: pdfDir ? false : 'corpus PDF folder absent' }, async () => {
  const files = ['tracemonkey.pdf', 'rotated.pdf', 'hello_world_rotated.pdf'].filter((f) => existsSync(join(pdfDir, f)));
  const r = await ctx.page.evaluate(async (files) => {
    const out = [];
    const css = document.createElement('link');
    css.rel = 'stylesheet';
    css.href = '/ui/css/pages.css'; // the viewer's rules for PDF.js text layers
    await new Promise((resolve) => { css.onload = resolve; document.head.append(css); });
    for (const file of files) {
      const doc = await openPdf(`/corpus/pdf/${file}`);
      const scale = 96 / 25.4;
      const { layer } = await pdf.renderPdfTextLayer(doc, 0, doc.pages[0].w * scale);
      if (!layer) continue;
      Object.assign(layer.style, { position: 'absolute', left: '0px', top: '0px' });
      document.body.style.margin = '0';
      document.body.append(layer);
      const spans = [...layer.querySelectorAll('span')].filter((s) => s.textContent && !s.classList.contains('markedContent'));
      const runs = (await pdf.pdfPageText(doc, 0)).runs;
      let worst = 0;
      let compared = 0;
      spans.slice(0, 60).forEach((span, k) => {
        const run = runs[k];
        if (!run || run.str !== span.textContent || !/\S/.test(run.str)) return;
        const s = span.getBoundingClientRect();
        const xs = run.chars.map((c) => c.x * scale);
        const ys = run.chars.map((c) => c.y * scale);
        const x1 = Math.max(...run.chars.map((c) => (c.x + c.w) * scale));
        const y1 = Math.max(...run.chars.map((c) => (c.y + c.h) * scale));
        const centre = [(Math.min(...xs) + x1) / 2 - (s.left + s.width / 2), (Math.min(...ys) + y1) / 2 - (s.top + s.height / 2)];
        worst = Math.max(worst, Math.hypot(...centre) / Math.max(8, Math.min(s.width, s.height) + 8));
        compared++;
      });
      layer.remove();
      out.push({ file, compared, worst });
    }
    return out;
  }, files);
  assert.ok(r.length > 0);
  for (const { file, compared, worst } of r) assert.ok(compared > 0 && worst < 1, `${file}: ${compared} runs, worst centre offset ${worst.toFixed(2)} of a glyph (a wrong frame or turn is off by many)`);
});

test('a long document is read through a second worker as well: the same runs, the counts of PDF.js\'s find controller', async () => {
  const r = await ctx.page.evaluate(async () => {
    const { pdfjsFind } = await import('/tests/support/pdfjs-find.js');
    const bytes = new Uint8Array(await (await fetch('/fx/long.pdf')).arrayBuffer());
    const doc = await pdf.parsePdf(bytes.slice());
    // Which document's pages gave their text: the document's own handles, or the second worker's.
    const readBy = [];
    const proto = Object.getPrototypeOf(await (await import('/ui/js/pdf/document.js')).pageProxy(doc, 0));
    const read = proto.getTextContent;
    proto.getTextContent = function (options) { readBy.push(this); return read.call(this, options); };
    const reader = pdf.openTextReader(doc, bytes);
    await reader.ready;
    const plain = (t) => t.runs.map(({ str, chars }) => ({ str, chars }));
    const same = [];
    for (let i = 0; i < doc.pages.length; i += 4) {
      const [a, b, c, d] = await Promise.all([i, i + 1, i + 2, i + 3].map((k) => reader.pageText(k)));
      for (const [k, t] of [[i, a], [i + 1, b], [i + 2, c], [i + 3, d]]) same.push(JSON.stringify(plain(t)) === JSON.stringify(plain(await pdf.pdfPageText(doc, k))));
    }
    reader.close();
    proto.getTextContent = read;
    const own = new Set(doc.proxies.values());
    const second = readBy.filter((p) => !own.has(p)).length;
    const counts = [];
    for (const q of ['page', '7', 'total 1']) {
      counts.push([q, await countOurs(doc, q, false, () => pdf.openTextReader(doc, bytes)), (await pdfjsFind(doc.pdf, q)).total]);
    }
    return { same: same.every(Boolean), pages: same.length, second, counts };
  });
  assert.equal(r.pages, 64);
  assert.ok(r.same, 'runs read by either worker are the same');
  assert.ok(r.second > 0, 'the second worker read pages');
  for (const [q, ours, theirs] of r.counts) assert.ok(theirs > 0 && ours === theirs, `${q}: ours ${ours}, PDF.js ${theirs}`);
});
