// The viewer over an engine made in the test: a document of 100,000 pages stays a few dozen
// nodes, pages are drawn before thumbnails, sizes learnt later keep the page being read in
// place, stale drawings are aborted, and a tab switch draws nothing again.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { openViewer, viewerSession } from './viewer-fixtures.mjs';
import { waitUntil } from '../../support/browser.mjs';

const ctx = viewerSession({});
beforeEach(async () => {
  await openViewer(ctx.page, ctx.url);
  await ctx.page.evaluate(() => {
    // An engine of n A4 pages: it logs every drawing ("purpose:index"); pages in `hold` draw
    // only when released (or reject when aborted); `learn` tells a page's real size; with
    // `canvas: [w, h]` pages are drawn on canvases of that many pixels (thumbnails a tenth).
    window.fakeEngine = (n, { hold = new Set(), canvas = null } = {}) => {
      const listeners = new Set();
      const own = new Map();
      const release = new Map();
      const engine = {
        format: 'FAKE',
        capabilities: { vectorDrawing: true },
        pageCount: n,
        log: [],
        aborted: [],
        pageSize: (i) => ({ ...(own.get(i) || { w: 210, h: 297 }), known: own.has(i) }),
        onPageSize: (fn) => { listeners.add(fn); return () => listeners.delete(fn); },
        learn(i, size) { own.set(i, size); for (const fn of listeners) fn(i); },
        release: (i) => release.get(i)?.(),
        render(i, { purpose, signal }) {
          engine.log.push(`${purpose}:${i}`);
          return new Promise((resolve, reject) => {
            const shrink = purpose === 'thumbnail' ? 10 : 1;
            const node = () => (canvas
              ? Object.assign(document.createElement('canvas'), { width: canvas[0] / shrink, height: canvas[1] / shrink })
              : Object.assign(document.createElement('div'), { className: 'drawn' }));
            const done = () => resolve(node());
            signal?.addEventListener('abort', () => { engine.aborted.push(`${purpose}:${i}`); reject(new DOMException('已取消', 'AbortError')); });
            if (hold.has(i)) release.set(i, done);
            else queueMicrotask(done);
          });
        },
        activate() {}, release() {}, destroy: async () => {},
        outline: async () => [], pageText: async () => ({ runs: [] }), sourceBytes: () => new Uint8Array(0), meta: {},
      };
      return engine;
    };
    window.showEngine = async (engine, name = 'fake') => {
      const { Viewer } = await import('/ui/js/app/viewer/viewer.js');
      const { setActiveViewer } = await import('/ui/js/app/viewers.js');
      const v = new Viewer();
      v.load(engine, { name });
      v.hold(); // as opening does: fitted before anything is drawn
      setActiveViewer(v);
      v.fitWidth();
      v.resume();
      return v;
    };
  });
});

/** Waits until the active viewer's queue is idle and `pred(viewer, engine)` holds. */
function settle(pred = () => true, arg = null) {
  return waitUntil(ctx.page, async ([src, a]) => {
    const { activeViewer } = await import('/ui/js/app/viewers.js');
    const v = activeViewer();
    return !!v && v.stats().queueIdle && (0, eval)(src)(v, v.engine, a);
  }, [pred.toString(), arg]);
}

test('100,000 pages: a bounded number of nodes, a full scroll height, the page in the middle drawn', async () => {
  const first = await ctx.page.evaluate(async () => {
    window.engine = window.fakeEngine(100000);
    const v = await window.showEngine(window.engine, 'huge');
    const { MAX_BOX_HEIGHT } = await import('/ui/js/app/viewer/viewer.js');
    return { height: v.geo.height, box: document.getElementById('pages').offsetHeight, max: MAX_BOX_HEIGHT };
  });
  assert.ok(first.height > first.max, 'taller than any box the engine lays out');
  assert.ok(Math.abs(first.box - first.max) < 1, `box ${first.box} px for a layout of ${first.height} px`);
  await settle((v, e) => e.log.includes('screen:0') && e.log.some((l) => l.startsWith('thumbnail:')));
  const middle = await ctx.page.evaluate(() => {
    const stage = document.getElementById('stage');
    stage.scrollTop = stage.scrollHeight / 2;
    return stage.scrollTop;
  });
  assert.ok(middle > 1e6);
  await settle((v, e) => v.current > 40000 && e.log.includes(`screen:${v.current}`));
  const counts = await ctx.page.evaluate(() => ({
    pages: document.querySelectorAll('#pages .page').length,
    thumbs: document.querySelectorAll('#railList .thumb').length,
    input: document.getElementById('pageInput').value,
    total: document.getElementById('pageTotal').textContent,
    all: document.getElementsByTagName('*').length,
  }));
  assert.ok(counts.pages < 100, `${counts.pages} page nodes`);
  assert.ok(counts.thumbs < 40, `${counts.thumbs} thumbnail nodes`);
  assert.ok(counts.all < 2000, `${counts.all} elements in the document`);
  assert.ok(Number(counts.input) > 40000);
  assert.equal(counts.total, '/ 100000');
  // the end of the document is in reach, and its last page shows in the stage
  await ctx.page.keyboard.press('End');
  await settle((v, e) => v.current === 99999 && e.log.includes('screen:99999'));
  const last = await ctx.page.evaluate(() => {
    const stage = document.getElementById('stage').getBoundingClientRect();
    const r = document.querySelector('#pages .page[data-index="99999"]').getBoundingClientRect();
    return { inView: r.top >= stage.top && r.top < stage.bottom, input: document.getElementById('pageInput').value };
  });
  assert.deepEqual(last, { inView: true, input: '100000' });
});

test('visible pages first, then the next page down; thumbnails only when no page waits', async () => {
  await ctx.page.evaluate(async () => { window.engine = window.fakeEngine(40); await window.showEngine(window.engine); });
  await settle((v, e) => e.log.some((l) => l.startsWith('thumbnail:')));
  const log = await ctx.page.evaluate(() => window.engine.log);
  const firstThumb = log.findIndex((l) => l.startsWith('thumbnail:'));
  const pagesBefore = log.slice(0, firstThumb);
  assert.deepEqual(pagesBefore.slice(0, 2), ['screen:0', 'screen:1'], `order: ${log.join(' ')}`);
  assert.ok(pagesBefore.every((l) => l.startsWith('screen:')));
  assert.ok(!log.slice(firstThumb).some((l) => /^screen:[01]$/.test(l)), 'no page drawn twice');
  // scrolling up from the end: after the visible pages, the one above them comes next
  const visible = await ctx.page.evaluate(async () => {
    const { activeViewer } = await import('/ui/js/app/viewers.js');
    const v = activeViewer();
    const stage = document.getElementById('stage');
    stage.scrollTop = stage.scrollHeight;
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    window.engine.log.length = 0;
    stage.scrollTop = v.geo.tops[20] + 5;
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    return v.visiblePages;
  });
  const above = visible[0] - 1;
  await settle((v, e, i) => e.log.includes(`screen:${v.visiblePages[0] - 1}`));
  const up = await ctx.page.evaluate(() => window.engine.log.filter((l) => l.startsWith('screen:')));
  const expected = [];
  for (let i = visible[0]; i <= visible[1]; i++) expected.push(`screen:${i}`);
  assert.deepEqual(up.slice(0, expected.length + 1), [...expected, `screen:${above}`], `drawn after scrolling up: ${up}`);
});

test('a size learnt later lays the document out again and keeps the page being read in place', async () => {
  await ctx.page.evaluate(async () => { window.engine = window.fakeEngine(30); await window.showEngine(window.engine); });
  await settle((v, e) => e.log.includes('screen:0'));
  const place = () => ctx.page.evaluate(async () => {
    const { activeViewer } = await import('/ui/js/app/viewers.js');
    const v = activeViewer();
    return { current: v.current, offset: document.getElementById('stage').scrollTop - v.geo.tops[10], top10: v.geo.tops[10] };
  });
  await ctx.page.evaluate(async () => {
    const { activeViewer } = await import('/ui/js/app/viewers.js');
    activeViewer().goPage(10);
  });
  await settle((v) => v.current === 10);
  const before = await place();
  await ctx.page.evaluate(() => window.engine.learn(3, { w: 210, h: 100 }));
  await settle((v, e, top) => v.geo.tops[10] < top - 100, before.top10);
  const after = await place();
  assert.ok(after.top10 < before.top10 - 100, `the pages below moved up: ${JSON.stringify([before, after])}`);
  assert.equal(after.current, 10);
  assert.ok(Math.abs(after.offset - before.offset) <= 1, `offset ${after.offset}, was ${before.offset}`);
  const box3 = await ctx.page.$eval('#pages .page[data-index="3"]', (e) => e.offsetWidth / e.offsetHeight);
  assert.ok(Math.abs(box3 - 2.1) < 0.01, `page 3 is ${box3} wide per height`);
});

test('stale drawings are aborted: a zoom step, and hiding the viewer for another tab', async () => {
  await ctx.page.evaluate(async () => { window.engine = window.fakeEngine(5, { hold: new Set([0]) }); await window.showEngine(window.engine); });
  await ctx.page.waitForFunction(() => window.engine.log.includes('screen:0'));
  await ctx.page.evaluate(async () => {
    const { activeViewer } = await import('/ui/js/app/viewers.js');
    activeViewer().setZoom(2);
  });
  assert.ok((await ctx.page.evaluate(() => window.engine.aborted)).includes('screen:0'), 'the zoom aborts the drawing under way');
  await ctx.page.waitForFunction(() => window.engine.log.filter((l) => l === 'screen:0').length === 2);
  await ctx.page.evaluate(async () => {
    window.other = window.fakeEngine(3);
    await window.showEngine(window.other, 'other');
  });
  assert.equal(await ctx.page.evaluate(() => window.engine.aborted.filter((l) => l === 'screen:0').length), 2, 'the hidden viewer stops drawing');
});

test('switching between two viewers draws no drawn page again, keeps each one\'s place, and the hidden one takes no room', async () => {
  const ids = await ctx.page.evaluate(async () => {
    const { setActiveViewer } = await import('/ui/js/app/viewers.js');
    window.a = window.fakeEngine(1000);
    window.b = window.fakeEngine(20);
    window.va = await window.showEngine(window.a, 'a');
    window.vb = await window.showEngine(window.b, 'b');
    window.switchTo = (v) => setActiveViewer(v);
    return true;
  });
  assert.ok(ids);
  await settle((v, e) => e.log.includes('screen:0'));
  await ctx.page.evaluate(() => window.switchTo(window.va));
  await settle((v, e) => e.log.includes('screen:0') && e.log.some((l) => l.startsWith('thumbnail:')));
  await ctx.page.evaluate(() => { document.getElementById('stage').scrollTop = 500000; });
  await settle((v, e) => v.current > 100 && e.log.includes(`screen:${v.current}`));
  const before = await ctx.page.evaluate(() => [window.a.log.length, window.b.log.length]);
  const places = [];
  for (let k = 0; k < 4; k++) {
    await ctx.page.evaluate((n) => window.switchTo(n % 2 ? window.va : window.vb), k);
    await settle();
    places.push(await ctx.page.evaluate(() => {
      const stage = document.getElementById('stage');
      return { scrollTop: stage.scrollTop, scrollHeight: stage.scrollHeight, box: document.getElementById('pages').offsetHeight };
    }));
  }
  const [b1, a1, b2, a2] = places;
  assert.equal(a1.scrollTop, 500000, 'a comes back where it was read');
  assert.deepEqual(a2, a1);
  assert.deepEqual(b2, b1);
  assert.ok(b1.scrollHeight < a1.scrollHeight / 10, `the stage scrolls b's ${b1.box} px, not a's ${a1.box} px`);
  assert.ok(b1.scrollHeight <= b1.box + 100, `stage ${b1.scrollHeight} px for a box of ${b1.box} px`);
  const drawnAgain = await ctx.page.evaluate(([na, nb]) => {
    const again = (log, n) => log.slice(n).filter((l) => log.slice(0, n).includes(l));
    return [...again(window.a.log, na), ...again(window.b.log, nb)];
  }, before);
  assert.deepEqual(drawnAgain, []);
});

test('viewers left long ago let go of their canvases past a budget, and draw them again when shown', async () => {
  // five documents drawn on canvases of 12 million pixels a page, opened one after another
  for (let k = 0; k < 5; k++) {
    await ctx.page.evaluate(async (name) => {
      const engine = window.fakeEngine(6, { canvas: [4000, 3000] });
      (window.docs ||= []).push({ engine, viewer: await window.showEngine(engine, name) });
    }, `d${k}`);
    await settle((v, e) => e.log.includes('screen:0') && e.log.includes('thumbnail:0'));
  }
  const held = () => ctx.page.evaluate(async () => {
    const { HIDDEN_CANVAS_PIXELS } = await import('/ui/js/app/viewers.js');
    // the canvases in each viewer's page and thumbnail views, counted here
    const canvasPixels = (v) => [...v.pageViews.values(), ...v.rail.views.values()]
      .flatMap((view) => [...view.element.querySelectorAll('canvas')])
      .reduce((sum, c) => sum + c.width * c.height, 0);
    return { budget: HIDDEN_CANVAS_PIXELS, pixels: window.docs.map((d) => canvasPixels(d.viewer)) };
  });
  const { budget, pixels } = await held();
  const each = pixels[4];
  assert.ok(each > budget / 3 && each < budget / 2, `a viewer holds ${each} px of a budget of ${budget}`);
  // the last viewer left keeps its drawings, the one before it too while within the budget
  assert.deepEqual(pixels, [0, 0, each, each, each]);

  const logged = await ctx.page.evaluate(() => window.docs[0].engine.log.length);
  await ctx.page.evaluate(async () => (await import('/ui/js/app/viewers.js')).setActiveViewer(window.docs[0].viewer));
  await settle((v, e, n) => e.log.slice(n).includes('screen:0') && e.log.slice(n).includes('thumbnail:0'), logged);
  const again = await held();
  assert.equal(again.pixels[0], each, 'shown again, its page and thumbnails are drawn again');
  assert.deepEqual(again.pixels.slice(1), [0, 0, each, each], 'the viewers left before the last two let go');
});

test('a document without an outline of 100,000 pages: the page grid holds the rows in view and scrolls to the last page', async () => {
  await ctx.page.evaluate(async () => {
    window.engine = window.fakeEngine(100000);
    await window.showEngine(window.engine, 'grid');
    document.getElementById('btnOutline').click();
  });
  await ctx.page.waitForSelector('#outlineTree .ol-grid .ol-pgbtn');
  const top = await ctx.page.evaluate(() => ({
    buttons: document.querySelectorAll('#outlineTree .ol-pgbtn').length,
    first: document.querySelector('#outlineTree .ol-pgbtn').textContent,
    cur: document.querySelector('.ol-pgbtn.cur')?.textContent,
  }));
  assert.ok(top.buttons < 200, `${top.buttons} buttons`);
  assert.deepEqual([top.first, top.cur], ['1', '1']);
  await ctx.page.evaluate(() => {
    const tree = document.getElementById('outlineTree');
    tree.scrollTop = tree.scrollHeight;
  });
  await ctx.page.waitForSelector('#outlineTree .ol-pgbtn[data-index="99999"]');
  const end = await ctx.page.evaluate(() => {
    const tree = document.getElementById('outlineTree').getBoundingClientRect();
    const r = document.querySelector('.ol-pgbtn[data-index="99999"]').getBoundingClientRect();
    return { inView: r.top >= tree.top && r.bottom <= tree.bottom, buttons: document.querySelectorAll('#outlineTree .ol-pgbtn').length };
  });
  assert.ok(end.inView, 'the last page\'s button is in the panel');
  assert.ok(end.buttons < 200, `${end.buttons} buttons`);
  await ctx.page.click('.ol-pgbtn[data-index="99999"]');
  await settle((v) => v.current === 99999);
  assert.equal(await ctx.page.$eval('.ol-pgbtn.cur', (e) => e.textContent), '100000');
});
