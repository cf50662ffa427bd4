// The PDF adapter in Chromium with the document corpus and small fixtures: opening,
// page sizes, the rotation rule, the canvas cap, text, text layer, outline, failures,
// and the library's load (real worker, one shared load).
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser, testPageSession } from '../support/browser.mjs';
import { corpusSkip } from '../support/paths.mjs';
import { makePdf } from './pdf-fixtures.mjs';

const PDF = 'application/pdf';
const FIXTURES = {
  '/fixtures/a4-turned.pdf': makePdf({ pages: [{ w: 595, h: 842, rotate: 90, box: true, text: 'Turned page' }, { w: 612, h: 792 }] }),
  '/fixtures/no-pages.pdf': makePdf({}),
  '/fixtures/fonts.pdf': makePdf({ pages: [{ w: 300, h: 300, text: 'Helvetica', cjk: '中文字体', symbol: 'abg' }] }),
  '/fixtures/outline.pdf': makePdf({
    pages: [{ w: 200, h: 200 }, { w: 200, h: 200 }, { w: 200, h: 200 }],
    dests: { chap3: 2 },
    outline: [
      { title: '  第一章  ', dest: 0, kids: [{ title: '', dest: 1 }, { title: ' \t ', dest: 'chap3' }] },
      { title: 'Missing', dest: 'nowhere', kids: [{ title: 'Child', dest: 2 }] },
    ],
  }),
  '/fixtures/garbage.pdf': Buffer.from('%PDF-1.4\nthis is not a document at all\n'),
  '/fixtures/empty-file.pdf': Buffer.alloc(0),
};
const mounts = Object.fromEntries(Object.entries(FIXTURES).map(([p, body]) => [p, { body, type: PDF }]));

const ctx = testPageSession({ mounts });

/** Runs `body(pdf, load)` in the page: `pdf` is the module, `load(url)` opens a Document. */
function inPage(body, arg) {
  return ctx.page.evaluate(async ([src, a]) => {
    const pdf = await import('/ui/js/pdf.js');
    const load = async (url) => pdf.parsePdf(new Uint8Array(await (await fetch(url)).arrayBuffer()));
    return new Function('pdf', 'load', 'arg', `return (${src})(pdf, load, arg);`)(pdf, load, a);
  }, [body.toString(), arg]);
}

describe('opening', { skip: corpusSkip('pdf') }, () => {
  test('tracemonkey.pdf: 14 Letter pages, metadata, every page handle cached once the sizes are read', async () => {
    const r = await inPage(async (pdf, load) => {
      const doc = await load('/corpus/pdf/tracemonkey.pdf');
      await doc.sizesSettled;
      return {
        kind: doc.kind, numPages: doc.numPages, pageW: doc.pageW, pageH: doc.pageH, proxies: doc.proxies.size,
        pages: doc.pages, metaKeys: Object.keys(doc.meta).length, fonts: doc.fonts.size, warnings: doc.fontWarnings.size,
      };
    });
    assert.deepEqual([r.kind, r.numPages, r.pageW, r.pageH, r.proxies, r.fonts, r.warnings], ['pdf', 14, 215.9, 279.4, 14, 0, 0]);
    assert.equal(r.pages.length, 14);
    for (const p of r.pages) assert.deepEqual(p, { w: 215.9, h: 279.4, ptW: 612, ptH: 792 });
    assert.ok(r.metaKeys > 0);
  });

  test('page sizes: A4 rounding, own /Rotate applied, no pages gives 210 × 297', async () => {
    const r = await inPage(async (pdf, load) => {
      const turned = await load('/fixtures/a4-turned.pdf');
      const none = await load('/fixtures/no-pages.pdf');
      await turned.sizesSettled;
      return { turned: turned.pages, tw: [turned.pageW, turned.pageH], none: [none.numPages, none.pages.length, none.pageW, none.pageH] };
    });
    assert.deepEqual(r.turned, [{ w: 297.04, h: 209.9, ptW: 842, ptH: 595 }, { w: 215.9, h: 279.4, ptW: 612, ptH: 792 }]);
    assert.deepEqual(r.tw, [297.04, 209.9]);
    assert.deepEqual(r.none, [0, 0, 210, 297]);
  });

  test('failures: empty, damaged and password-protected files', async () => {
    const cases = [
      ['/fixtures/empty-file.pdf', /^PDF 解析失败：.+/],
      ['/fixtures/garbage.pdf', /^PDF 解析失败：.+/],
      ['/corpus/pdf/issue6010_1.pdf', /^该 PDF 已加密，需要密码才能打开$/],
    ];
    for (const [url, want] of cases) {
      const message = await inPage((pdf, load, u) => load(u).then(() => 'opened', (e) => e.message), url);
      assert.match(message, want, url);
    }
  });

  test('the worker runs in a real Worker shared by all documents, isEvalSupported stays off, the library is loaded once', async () => {
    const r = await inPage(async (pdf, load) => {
      const docs = await Promise.all([load('/fixtures/no-pages.pdf'), load('/fixtures/outline.pdf')]);
      const port = (d) => d.pdf._transport.messageHandler.comObj;
      await docs[0].destroy();
      const after = await load('/fixtures/no-pages.pdf');
      return {
        realWorker: port(docs[1]) instanceof Worker,
        shared: port(docs[1]) === port(after),
        scripts: document.querySelectorAll('script[src$="vendor/pdf.min.js"]').length,
        workerSrc: globalThis.pdfjsLib.GlobalWorkerOptions.workerSrc,
        evalSupported: docs[1].pdf._transport._params.isEvalSupported,
      };
    });
    assert.equal(r.realWorker, true);
    assert.equal(r.shared, true);
    assert.equal(r.scripts, 1);
    assert.equal(r.workerSrc, ctx.url('/ui/vendor/pdf.worker.min.js'));
    assert.equal(r.evalSupported, false);
    assert.ok(!ctx.logs.some((l) => /fake worker/i.test(l.text)), JSON.stringify(ctx.logs));
  });

  test('destroy releases the document and never fails, also twice', async () => {
    const r = await inPage(async (pdf, load) => {
      const doc = await load('/fixtures/outline.pdf');
      await pdf.destroy(doc);
      await doc.destroy();
      try {
        await doc.pdf.getPage(1);
        return 'still open';
      } catch {
        return 'released';
      }
    });
    assert.equal(r, 'released');
  });
});

describe('drawing', { skip: corpusSkip('pdf') }, () => {
  test('a page with its own /Rotate at each view rotation: corner of the box, size and marker', async () => {
    const r = await inPage(async (pdf, load) => {
      const doc = await load('/fixtures/a4-turned.pdf');
      const corner = (c) => {
        const ctx = c.getContext('2d');
        const dark = (x, y) => ctx.getImageData(x, y, 1, 1).data[0] < 64;
        const m = 5;
        return [[m, m, 'top-left'], [c.width - m, m, 'top-right'], [c.width - m, c.height - m, 'bottom-right'], [m, c.height - m, 'bottom-left']]
          .filter(([x, y]) => dark(x, y)).map(([, , n]) => n);
      };
      const out = [];
      for (const view of [0, 90, 180, 270]) {
        const c = await pdf.renderPdfPage(doc, 0, 300, 1, view);
        out.push({ view, w: c.width, h: c.height, rotation: c.dataset.rotation, cssWidth: c.dataset.cssWidth, cls: c.className, corners: corner(c) });
      }
      return out;
    });
    const want = [[0, 'top-right', 300, 212], [90, 'bottom-right', 300, 425], [180, 'bottom-left', 300, 212], [270, 'top-left', 300, 425]];
    for (const [view, corner, w, h] of want) {
      const got = r.find((x) => x.view === view);
      assert.deepEqual(got, { view, w, h, rotation: String(view), cssWidth: '300', cls: 'pdf-canvas', corners: [corner] });
    }
  });

  test('the 8192-pixel cap keeps the asked width in the marker; a zero width still gives 1 × 1', async () => {
    const r = await inPage(async (pdf, load) => {
      const doc = await load('/corpus/pdf/tracemonkey.pdf');
      const big = await pdf.renderPdfPage(doc, 0, 4000, 2.5);
      const zero = await pdf.renderPdfPage(doc, 0, 0);
      const tiny = await pdf.renderPdfPage(doc, 0, 0.2, 1, 90);
      const style = big.style;
      return { big: [big.width, big.height, big.dataset.cssWidth, style.width, style.height, style.display], zero: [zero.width, zero.height], tiny: [tiny.width, tiny.height] };
    });
    assert.deepEqual(r.big, [Math.round(612 * 8192 / 792), 8192, '4000', '100%', '100%', 'block']);
    assert.deepEqual(r.zero, [1, 1]);
    assert.deepEqual(r.tiny, [1, 1]);
  });

  test('export drawing: exact target width, turned proportions, no cap and no markers', async () => {
    const r = await inPage(async (pdf, load) => {
      const doc = await load('/corpus/pdf/tracemonkey.pdf');
      const sizes = [];
      for (const [w, rot] of [[1224, 0], [1584, 90], [9000, 0]]) {
        const c = await pdf.renderPdfPageToCanvas(doc, 0, w, rot);
        const px = c.getContext('2d').getImageData(0, 0, 1, 1).data;
        sizes.push([c.width, c.height, c.className, Object.keys(c.dataset).length, px[3]]);
      }
      return sizes;
    });
    assert.deepEqual(r, [[1224, 1584, '', 0, 255], [1584, 1224, '', 0, 255], [9000, 11647, '', 0, 255]]);
  });
});

describe('text', { skip: corpusSkip('pdf') }, () => {
  test('page text joined without separators; a text-free page gives "" and no layer', async () => {
    const r = await inPage(async (pdf, load) => {
      const doc = await load('/corpus/pdf/tracemonkey.pdf');
      const blank = await load('/fixtures/outline.pdf');
      const content = await doc.proxies.get(0).getTextContent();
      const layer = await pdf.renderPdfTextLayer(doc, 0, 600, 90);
      return {
        text: await pdf.getPdfText(doc, 0),
        joined: content.items.map((i) => i.str).join(''),
        blank: await pdf.getPdfText(blank, 0),
        outOfRange: await pdf.getPdfText(doc, 99),
        blankLayer: await pdf.renderPdfTextLayer(blank, 0, 600),
        layer: { hasText: layer.hasText, cls: layer.layer.className, w: layer.layer.style.width, h: layer.layer.style.height, spans: layer.layer.querySelectorAll('span').length, sample: layer.layer.textContent.slice(0, 200) },
      };
    });
    assert.ok(r.text.startsWith('Trace-based Just-in-Time Type Specialization for Dynamic'), r.text.slice(0, 80));
    assert.equal(r.text, r.joined);
    assert.equal(r.blank, '');
    assert.equal(r.outOfRange, '');
    assert.deepEqual(r.blankLayer, { layer: null, hasText: false });
    assert.deepEqual([r.layer.hasText, r.layer.cls, r.layer.w, r.layer.h], [true, 'textLayer', '600px', '464px']);
    assert.ok(r.layer.spans > 50, `spans: ${r.layer.spans}`);
    assert.match(r.layer.sample, /Trace-based/);
  });
});

test('packed CMaps and standard fonts come from ./vendor/', async () => {
  // The library's worker fetches these itself; the server records the requests.
  const wanted = ['/ui/vendor/cmaps/UniGB-UCS2-H.bcmap', '/ui/vendor/standard_fonts/FoxitSymbol.pfb'];
  const hits = [];
  for (const path of wanted) {
    Object.defineProperty(ctx.server.mounts, path, { configurable: true, get: () => { hits.push(path); return undefined; } });
  }
  const text = await inPage(async (pdf, load) => {
    const doc = await load('/fixtures/fonts.pdf');
    await pdf.renderPdfPage(doc, 0, 300);
    return pdf.getPdfText(doc, 0);
  });
  assert.equal(text, 'Helvetica中文字体αβγ');
  assert.deepEqual([...new Set(hits)].sort(), wanted);
});

describe('outline', { skip: corpusSkip('pdf') }, () => {
  test('nested outline with explicit destinations (nested_outline.pdf)', async () => {
    const r = await inPage(async (pdf, load) => pdf.getPdfOutline(await load('/corpus/pdf/nested_outline.pdf')));
    assert.ok(r.length >= 2);
    assert.deepEqual(r[0], {
      title: '1. Introduction', page: 0,
      children: [{ title: '1.1 Background', page: 1, children: [] }, { title: '1.2 Motivation', page: 2, children: [] }],
    });
  });

  test('blank titles, named destinations, a missing name keeping its children', async () => {
    const r = await inPage(async (pdf, load) => pdf.getPdfOutline(await load('/fixtures/outline.pdf')));
    assert.deepEqual(r, [
      { title: '第一章', page: 0, children: [{ title: '（无标题）', page: 1, children: [] }, { title: '（无标题）', page: 2, children: [] }] },
      { title: 'Missing', page: null, children: [{ title: 'Child', page: 2, children: [] }] },
    ]);
  });

  test('entries past the budget of entries or levels are counted, not kept', async () => {
    const r = await inPage(async (pdf, load) => {
      const { LIMITS } = await import('/ui/js/limits.js');
      const saved = { ...LIMITS };
      const read = async (budget) => {
        Object.assign(LIMITS, budget);
        const nodes = await pdf.getPdfOutline(await load('/fixtures/outline.pdf'));
        Object.assign(LIMITS, saved);
        return { titles: nodes.map((n) => [n.title, n.children.map((c) => c.title)]), omitted: nodes.omitted ?? 0 };
      };
      return [await read({ outlineEntries: 2 }), await read({ outlineDepth: 1 })];
    });
    assert.deepEqual(r, [
      { titles: [['第一章', ['（无标题）']]], omitted: 3 },
      { titles: [['第一章', []], ['Missing', []]], omitted: 3 },
    ]);
  });

  test('the result is cached, an empty outline and a failed read too', async () => {
    const r = await inPage(async (pdf, load) => {
      const counted = async (url, fail) => {
        const doc = await load(url);
        let calls = 0;
        const real = doc.pdf.getOutline.bind(doc.pdf);
        doc.pdf.getOutline = () => { calls++; return fail ? Promise.reject(new Error('broken')) : real(); };
        const first = await pdf.getPdfOutline(doc);
        const second = await pdf.getPdfOutline(doc);
        return { calls, same: first === second, length: first.length };
      };
      return [await counted('/fixtures/outline.pdf', false), await counted('/fixtures/no-pages.pdf', false), await counted('/fixtures/outline.pdf', true)];
    });
    assert.deepEqual(r, [{ calls: 1, same: true, length: 2 }, { calls: 1, same: true, length: 0 }, { calls: 1, same: true, length: 0 }]);
  });
});

describe('a library that cannot be loaded', () => {
  const page = (dir) => ({ [`${dir}index.html`]: { body: '<!doctype html><meta charset="utf-8"><title>t</title>', type: 'text/html; charset=utf-8' } });
  const cases = [
    ['missing script', '/tests/__nolib__/', {}, 'pdf.js 资源缺失，无法渲染 PDF'],
    ['script without the library', '/tests/__badlib__/', { '/tests/__badlib__/vendor/pdf.min.js': { body: '/* no library here */', type: 'text/javascript' } }, 'pdf.js 加载异常'],
  ];
  for (const [what, dir, extra, message] of cases) {
    test(`${what}: "${message}", remembered and not retried`, async () => {
      const own = await openBrowser({ mounts: { ...page(dir), ...extra } });
      try {
        await own.page.goto(own.url(`${dir}index.html`));
        const r = await own.page.evaluate(async () => {
          const pdf = await import('/ui/js/pdf.js');
          const before = document.querySelectorAll('script').length + (globalThis.pdfjsLib ? 1 : 0);
          const tryOpen = () => pdf.parsePdf(new Uint8Array([37, 80, 68, 70])).then(() => 'opened', (e) => e.message);
          const first = await tryOpen();
          const second = await tryOpen();
          return { before, first, second, scripts: document.querySelectorAll('script').length };
        });
        assert.deepEqual(r, { before: 0, first: message, second: message, scripts: 1 });
      } finally {
        await own.close();
      }
    });
  }
});
