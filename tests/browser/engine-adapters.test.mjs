// The document engines in Chromium: openDocument picks the adapter, and both adapters
// answer the engine interface: page count, sizes (PDF sizes estimated first, then learnt
// in the background), drawing for every purpose, cancelled drawings, outline, source
// bytes, capabilities, fonts in and out.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { testPageSession } from '../support/browser.mjs';
import { corpusSkip } from '../support/paths.mjs';
import { makePdf } from './pdf-fixtures.mjs';
import { ofdFixture, pageXml, pathObject, textObject } from '../support/ofd-fixture.mjs';
import { buildTtf, box } from '../../tools/lib/ttf-build.mjs';

const FONT = buildTtf({ '\ue000': { contours: [box(0, -120, 1000, 880)] } }, { familyName: 'Engine Test', psName: 'EngineTest' });
// Ten pages; page 10 (past those whose area opening reads) declares its own landscape area.
const tenPages = Array.from({ length: 10 }, (_, i) => pageXml(textObject({ text: `第${i + 1}页`, attrs: 'Font="3" Size="5"' }), { area: i === 9 ? '0 0 297 210' : '' }));
const FIXTURES = {
  '/fx/sizes.pdf': makePdf({
    pages: [{ w: 200, h: 300, box: true }, { w: 500, h: 200, box: true }, { w: 300, h: 300, rotate: 90 }],
    outline: [{ title: '第一章', dest: 0, kids: [{ title: '一节', dest: 2 }] }, { title: '无处', dest: 'nowhere' }],
  }),
  '/fx/ten.ofd': ofdFixture({
    pages: tenPages,
    fonts: [{ id: 3, name: '测试字体', data: FONT }],
    docInfo: '<ofd:Title>十页</ofd:Title><ofd:Author>测试</ofd:Author>',
    bookmarks: [{ name: '第一章', page: 1, children: [{ name: '第一节', page: 3 }] }, { name: '无页', page: 99 }],
  }),
  // A page of many objects: its drawing takes many slices.
  '/fx/heavy.ofd': ofdFixture({ pages: [pageXml(Array.from({ length: 3000 }, (_, i) => pathObject({ id: 10 + i, data: `M 0 ${i % 200} L 100 ${(i * 7) % 200}`, attrs: 'LineWidth="0.2"' })).join(''))] }),
  '/fx/notes.txt': Buffer.from('plain text, neither format'),
};
const mounts = Object.fromEntries(Object.entries(FIXTURES).map(([p, body]) => [p, { body, type: 'application/octet-stream' }]));

const ctx = testPageSession({ mounts });

/** Runs `body(open, arg)` in the page; `open(url)` gives {engine, bytes}. */
function inPage(body, arg) {
  return ctx.page.evaluate(async ([src, a]) => {
    const { openDocument } = await import('/ui/js/engine/open-document.js');
    const open = async (url) => {
      const bytes = new Uint8Array(await (await fetch(url)).arrayBuffer());
      return { engine: await openDocument(bytes, url.split('/').pop()), bytes };
    };
    return new Function('open', 'openDocument', 'arg', `return (${src})(open, openDocument, arg);`)(open, openDocument, a);
  }, [body.toString(), arg]);
}

describe('opening', () => {
  test('format, page count, capabilities, meta and the very bytes given, per adapter', async () => {
    const r = await inPage(async (open) => {
      const out = {};
      for (const url of ['/fx/sizes.pdf', '/fx/ten.ofd']) {
        const { engine, bytes } = await open(url);
        out[url] = {
          format: engine.format, pages: engine.pageCount, caps: engine.capabilities, meta: engine.meta,
          same: engine.sourceBytes() === bytes, intact: bytes.byteLength > 0 && bytes[0] !== undefined, hasDoc: !!engine.doc,
        };
        await engine.destroy();
      }
      return out;
    });
    assert.deepEqual(r['/fx/sizes.pdf'], {
      format: 'PDF', pages: 3, caps: { pageText: true, textLayer: true, exactSource: true, outline: true },
      meta: { title: '', author: '', drawnWith: 'pdf.js' }, same: true, intact: true, hasDoc: true,
    });
    const { fonts, fontWarnings, ...ofdMeta } = r['/fx/ten.ofd'].meta;
    assert.deepEqual({ ...r['/fx/ten.ofd'], meta: ofdMeta }, {
      format: 'OFD', pages: 10, caps: { pageText: true, signatures: true, outline: true, vectorDrawing: true, textLayer: true },
      meta: { title: '十页', author: '测试', notes: [] }, same: true, intact: true, hasDoc: true,
    });
    // the status line's font list: the document's one embedded font, with no warning
    assert.deepEqual(fonts.map((f) => [f.id, f.name, f.embedded, f.file]), [['3', '测试字体', true, 'Doc_0/Res/font_3.ttf']]);
    assert.deepEqual(fontWarnings, []);
  });

  test('the bytes decide the format over the name; no format and a cancelled open reject', async () => {
    const r = await inPage(async (open, openDocument) => {
      const bytes = async (url) => new Uint8Array(await (await fetch(url)).arrayBuffer());
      const pdfNamedOfd = await openDocument(await bytes('/fx/sizes.pdf'), 'misnamed.ofd');
      const unknown = await openDocument(await bytes('/fx/notes.txt'), 'notes.txt').then(() => 'opened', (e) => e.message);
      const cancelled = new AbortController();
      cancelled.abort();
      const before = await openDocument(await bytes('/fx/ten.ofd'), 'ten.ofd', { signal: cancelled.signal }).then(() => 'opened', (e) => e.name);
      const late = new AbortController();
      const opening = openDocument(await bytes('/fx/ten.ofd'), 'ten.ofd', { signal: late.signal });
      late.abort();
      const during = await opening.then(() => 'opened', (e) => e.name);
      return { format: pdfNamedOfd.format, unknown, before, during };
    });
    assert.deepEqual(r, { format: 'PDF', unknown: '不支持的文件类型，请选择 OFD 或 PDF', before: 'AbortError', during: 'AbortError' });
  });

  test('corpus files: tracemonkey.pdf and the sample invoice', { skip: corpusSkip('pdf') || corpusSkip('ofd') }, async () => {
    const r = await inPage(async (open) => {
      const pdf = (await open('/corpus/pdf/tracemonkey.pdf')).engine;
      const ofd = (await open('/corpus/ofd/发票示例.ofd')).engine;
      const canvas = await pdf.render(0, { purpose: 'screen', scale: 2 });
      const svg = await ofd.render(0, { purpose: 'screen', scale: 2 });
      return { pdf: [pdf.pageCount, pdf.pageSize(0)], ofd: [ofd.pageCount, ofd.pageSize(0)], canvas: [canvas.width, canvas.height], svg: svg.tagName };
    });
    assert.deepEqual(r.pdf, [14, { w: 215.9, h: 279.4, known: true }]);
    assert.deepEqual(r.ofd, [1, { w: 210, h: 140, known: true }]);
    assert.deepEqual(r.canvas, [432, 559]);
    assert.equal(r.svg, 'svg');
  });
});

describe('page sizes', () => {
  test('PDF: page 1 known at open, the others estimated, then learnt in the background and told', async () => {
    const r = await inPage(async (open) => {
      const { engine } = await open('/fx/sizes.pdf');
      const atOpen = [0, 1, 2].map((i) => engine.pageSize(i));
      const heard = [];
      const allHeard = new Promise((resolve) => engine.onPageSize((i) => {
        heard.push([i, engine.pageSize(i)]);
        if (heard.length === 2) resolve();
      }));
      await allHeard;
      const asked = await engine.pageSizeKnown(2);
      return { atOpen, heard: heard.sort((a, b) => a[0] - b[0]), asked, doc: engine.doc.pages.map((p) => [p.ptW, p.ptH]) };
    });
    const first = { w: 70.56, h: 105.83 };
    assert.deepEqual(r.atOpen, [{ ...first, known: true }, { ...first, known: false }, { ...first, known: false }]);
    assert.deepEqual(r.heard, [[1, { w: 176.39, h: 70.56, known: true }], [2, { w: 105.83, h: 105.83, known: true }]]);
    assert.deepEqual(r.asked, { w: 105.83, h: 105.83, known: true });
    assert.deepEqual(r.doc, [[200, 300], [500, 200], [300, 300]], 'the old Document entries are updated in place');
  });

  test('OFD: a page past those read at open has the document size until it is asked for or drawn', async () => {
    const r = await inPage(async (open) => {
      const a = (await open('/fx/ten.ofd')).engine;
      const before = a.pageSize(9);
      const heard = [];
      a.onPageSize((i) => heard.push(i));
      const asked = await a.pageSizeKnown(9);
      const b = (await open('/fx/ten.ofd')).engine;
      const heardB = [];
      b.onPageSize((i) => heardB.push(i));
      await b.render(9, { purpose: 'thumbnail', scale: 1 });
      return { first: a.pageSize(0), before, asked, heard, drawn: b.pageSize(9), heardB };
    });
    assert.deepEqual(r.first, { w: 210, h: 297, known: true });
    assert.deepEqual(r.before, { w: 210, h: 297, known: false });
    assert.deepEqual(r.asked, { w: 297, h: 210, known: true });
    assert.deepEqual(r.heard, [9]);
    assert.deepEqual([r.drawn, r.heardB], [{ w: 297, h: 210, known: true }, [9]]);
  });
});

describe('drawing', () => {
  test('PDF: a canvas per purpose at scale × pixel ratio, turned by the view and the page', async () => {
    const r = await inPage(async (open) => {
      const { engine } = await open('/fx/sizes.pdf');
      const mm = 72 / 25.4; // points per millimetre
      const cases = [
        [0, { purpose: 'screen', scale: mm, pixelRatio: 2 }],
        [0, { purpose: 'thumbnail', scale: mm / 4 }],
        [1, { purpose: 'export', scale: mm * 3, rotation: 90 }],
        [2, { purpose: 'print', scale: mm }],
        [0, { purpose: 'screen', scale: mm * 60 }],
        [0, { purpose: 'export', scale: mm * 60 }],
      ];
      const out = [];
      for (const [i, o] of cases) {
        const c = await engine.render(i, o);
        const corner = c.getContext('2d').getImageData(0, 0, 1, 1).data[0];
        out.push([c.tagName, c.width, c.height, corner]);
      }
      return out;
    });
    assert.deepEqual(r, [
      ['CANVAS', 400, 600, 0], // the black box sits at the top left
      ['CANVAS', 50, 75, 0],
      ['CANVAS', 600, 1500, 255], // turned a quarter: the box is now top right
      ['CANVAS', 300, 300, 255], // its own /Rotate turns the page
      ['CANVAS', 5461, 8192, 0], // the screen is capped at 8192 px a side
      ['CANVAS', 12000, 18000, 0],
    ]);
  });

  test('OFD: an SVG for the screen and thumbnails, a canvas on white for export and print, turned by the view', async () => {
    const r = await inPage(async (open) => {
      const { engine } = await open('/fx/ten.ofd');
      const out = [];
      for (const purpose of ['screen', 'thumbnail', 'export', 'print']) {
        const drawn = await engine.render(0, { purpose, scale: 2, rotation: purpose === 'print' ? 90 : 0, pixelRatio: purpose === 'export' ? 2 : 1 });
        if (drawn.tagName === 'svg') out.push([drawn.tagName, drawn.getAttribute('viewBox'), drawn.querySelectorAll('text').length]);
        else out.push([drawn.tagName, drawn.width, drawn.height, [...drawn.getContext('2d').getImageData(0, 0, 1, 1).data]]);
      }
      return out;
    });
    assert.deepEqual(r, [
      ['svg', '0 0 210 297', 1],
      ['svg', '0 0 210 297', 1],
      ['CANVAS', 840, 1188, [255, 255, 255, 255]], // scale × pixel ratio pixels per millimetre
      ['CANVAS', 594, 420, [255, 255, 255, 255]],
    ]);
  });

  test('PDF: a cancel while the library draws cancels its render task, rejects and leaves an empty canvas', { skip: corpusSkip('pdf') }, async () => {
    const r = await inPage(async (open) => {
      const { engine } = await open('/corpus/pdf/tracemonkey.pdf');
      const proxy = engine.doc.proxies.get(0);
      const draw = proxy.render.bind(proxy);
      const ac = new AbortController();
      let task;
      let canvas;
      proxy.render = (params) => {
        task = draw(params);
        canvas = params.canvasContext.canvas;
        queueMicrotask(() => ac.abort()); // the library has started: cancel it mid-way
        return task;
      };
      const outcome = await engine.render(0, { purpose: 'screen', scale: 4, signal: ac.signal }).then(() => 'drawn', (e) => e.name);
      const cancelled = await task.promise.then(() => 'finished', (e) => e.name);
      proxy.render = draw;
      const after = await engine.render(0, { purpose: 'screen', scale: 1 });
      return { outcome, cancelled, left: [canvas.width, canvas.height], after: after.width };
    });
    assert.deepEqual(r, { outcome: 'AbortError', cancelled: 'RenderingCancelledException', left: [0, 0], after: 216 });
  });

  test('PDF: a page the screen waits for goes on in the next task, not at the next frame, and draws the same', { skip: corpusSkip('pdf') }, async () => {
    const r = await inPage(async (open) => {
      const { engine } = await open('/corpus/pdf/tracemonkey.pdf');
      const own = window.requestAnimationFrame;
      let frames = 0;
      const spy = (callback) => { frames += 1; return own.call(window, callback); };
      window.requestAnimationFrame = spy;
      const pixels = (canvas) => canvas.toDataURL();
      try {
        const plain = await engine.render(0, { purpose: 'screen', scale: 4 });
        const byFrames = frames;
        frames = 0;
        const waited = await engine.render(0, { purpose: 'screen', scale: 4, waitedFor: true });
        const ac = new AbortController();
        const cancelled = engine.render(0, { purpose: 'screen', scale: 4, waitedFor: true, signal: ac.signal });
        setTimeout(() => ac.abort(), 0);
        return {
          byFrames: byFrames > 0,
          framesWhenWaited: frames,
          same: pixels(plain) === pixels(waited),
          restored: window.requestAnimationFrame === spy,
          cancelled: await cancelled.then(() => 'drawn', (e) => e.name),
        };
      } finally {
        window.requestAnimationFrame = own;
      }
    });
    assert.deepEqual(r, { byFrames: true, framesWhenWaited: 0, same: true, restored: true, cancelled: 'AbortError' });
  });

  test('OFD: the drawing lets timers run, a cancel stops it between objects, rejects, and logs no object failure', async () => {
    const r = await inPage(async (open) => {
      const { engine } = await open('/fx/heavy.ofd');
      const errors = [];
      const log = console.error;
      console.error = (...a) => { errors.push(a.join(' ')); log(...a); };
      // A signal that fires after the drawing has gone past a few objects.
      let checks = 0;
      const signal = { get aborted() { return ++checks > 50; }, addEventListener() {}, removeEventListener() {} };
      const outcome = await engine.render(0, { purpose: 'screen', scale: 1, signal }).then((svg) => `drawn ${svg.childElementCount}`, (e) => e.name);
      const real = new AbortController();
      const drawing = engine.render(0, { purpose: 'screen', scale: 1, signal: real.signal });
      // A timer set now runs only if the drawing gives the page's other tasks their turn.
      setTimeout(() => real.abort(), 0);
      const realOutcome = await drawing.then(() => 'drawn', (e) => e.name);
      console.error = log;
      const whole = await engine.render(0, { purpose: 'screen', scale: 1 });
      return { outcome, checks: checks > 50 && checks < 60, realOutcome, errors, drawn: whole.querySelectorAll('path').length };
    });
    assert.deepEqual(r, { outcome: 'AbortError', checks: true, realOutcome: 'AbortError', errors: [], drawn: 3000 });
  });
});

describe('outline and fonts', () => {
  test('outline entries of both formats; a target that leads nowhere is null', async () => {
    const r = await inPage(async (open) => ({
      pdf: await (await open('/fx/sizes.pdf')).engine.outline(),
      ofd: await (await open('/fx/ten.ofd')).engine.outline(),
    }));
    assert.deepEqual(r.pdf, [
      { title: '第一章', page: 0, open: true, children: [{ title: '一节', page: 2, open: true, children: [] }] },
      { title: '无处', page: null, open: true, children: [] },
    ]);
    assert.deepEqual(r.ofd, [
      { title: '第一章', page: 0, open: true, children: [{ title: '第一节', page: 2, open: true, children: [] }] },
      { title: '无页', page: null, open: true, children: [] },
    ]);
  });

  test('OFD: its fonts stay in the page while it is open, hidden or not, beside another copy\'s; destroy takes them out', async () => {
    const r = await inPage(async (open) => {
      const faces = (family) => [...document.fonts].filter((f) => f.family.replace(/"/g, '') === family).length;
      const { engine } = await open('/fx/ten.ofd');
      const { engine: other } = await open('/fx/ten.ofd');
      const family = engine.doc.fonts.get('3').family;
      const otherFamily = other.doc.fonts.get('3').family;
      const opened = [faces(family), faces(otherFamily)];
      engine.release();
      const released = faces(family);
      engine.activate();
      await engine.destroy();
      const destroyed = [faces(family), faces(otherFamily)];
      await other.destroy();
      return { distinct: family !== otherFamily, opened, released, destroyed };
    });
    assert.deepEqual(r, { distinct: true, opened: [1, 1], released: 1, destroyed: [0, 1] });
  });
});
