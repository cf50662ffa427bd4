// The page view in Chromium: zoom limits, fits, rotation, spread, the 32 % line, freeing far
// pages, PDF staleness and pages that fail.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makePdf } from '../pdf-fixtures.mjs';
import { ofdFixture, pageXml } from '../../support/ofd-fixture.mjs';
import { OFD_TYPE, PDF_TYPE, ofdOfPages, viewerSession, viewerCall, scrollSettled, text } from './viewer-fixtures.mjs';
import { waitUntil } from '../../support/browser.mjs';

const pdfPages = (n) => makePdf({ pages: Array.from({ length: n }, (_, i) => ({ w: 595, h: 842, text: `Page ${i + 1}`, box: true })) });
const mounts = {
  '/docs/p2.ofd': { body: ofdOfPages(2), type: OFD_TYPE },
  '/docs/p8.ofd': { body: ofdOfPages(8), type: OFD_TYPE },
  '/docs/p24.ofd': { body: ofdOfPages(24), type: OFD_TYPE },
  '/docs/p25.ofd': { body: ofdOfPages(25), type: OFD_TYPE },
  '/docs/broken-page.ofd': { body: ofdOfPages(3, { missing: [0] }), type: OFD_TYPE },
  // Ten A4 pages but the last, whose own area (210 × 140 mm) opening does not read.
  '/docs/own-area-last.ofd': { body: ofdFixture({ pages: [...Array.from({ length: 9 }, () => pageXml()), pageXml('', { area: '0 0 210 140' })] }), type: OFD_TYPE },
  '/docs/p4.pdf': { body: pdfPages(4), type: PDF_TYPE },
  '/docs/turned.pdf': { body: makePdf({ pages: [1, 2, 3].map((k) => ({ w: 595, h: 842, rotate: 90, text: `Turned ${k}`, box: true })) }), type: PDF_TYPE },
};

const ctx = viewerSession(mounts);
const show = (path) => ctx.show(path);

const zoomText = () => text(ctx.page, '#zoomLabel');
const box = (i) => ctx.page.$eval(`#pages .page[data-index="${i}"]`, (e) => ({ w: e.getBoundingClientRect().width, h: e.getBoundingClientRect().height, top: e.offsetTop, left: e.offsetLeft }));
const avail = () => ctx.page.$eval('#stage', (s) => {
  const before = s.style.overflowY;
  s.style.overflowY = 'scroll';
  const r = { w: s.clientWidth - 56, h: s.clientHeight - 48 };
  s.style.overflowY = before;
  return r;
});

test('zoom stops at 600 % and 10 %', async () => {
  await show('/docs/p8.ofd');
  const zoomBy = (f, n) => viewerCall(ctx.page, (pv, state, [f, n]) => { for (let k = 0; k < n; k++) pv.setZoom(state.zoom * f); return [state.zoom, state.mode]; }, [f, n]);
  assert.deepEqual(await zoomBy(1.2, 30), [6, 'custom']);
  assert.equal(await zoomText(), '600%');
  assert.equal(await text(ctx.page, '#stZoom'), '600%');
  assert.deepEqual(await zoomBy(1 / 1.2, 40), [0.1, 'custom']);
  assert.equal(await zoomText(), '10%');
  const a4 = await box(0);
  assert.ok(Math.abs(a4.w - 210 * 96 / 25.4 * 0.1) < 0.02, `width at 10 %: ${a4.w}`);
});

test('a document shorter than the stage reads as fully read', async () => {
  await show('/docs/p2.ofd');
  assert.equal(await text(ctx.page, '#stPercent'), '0%');
  await viewerCall(ctx.page, (pv) => pv.setZoom(0.1));
  assert.equal(await text(ctx.page, '#stPercent'), '100%');
  assert.equal(await ctx.page.$eval('#stProgress', (e) => parseFloat(e.style.width)), 100);
});

test('fit width and fit page', async (t) => {
  await show('/docs/p8.ofd');
  await t.test('fit width fills the stage less the allowance, measured without the scrollbar', async () => {
    await viewerCall(ctx.page, (pv) => { pv.setZoom(0.5); pv.fitWidth(); });
    const [b, a] = [await box(0), await avail()];
    assert.ok(Math.abs(b.w - a.w) < 0.02, `page ${b.w}, room ${a.w}`);
    assert.equal(await viewerCall(ctx.page, (pv, s) => s.mode), 'fitWidth');
  });
  await t.test('fit page shows the whole page', async () => {
    await viewerCall(ctx.page, (pv) => pv.fitPage());
    const [b, a] = [await box(0), await avail()];
    assert.ok(b.h <= a.h + 0.02 && b.w <= a.w + 0.02);
    assert.ok(Math.abs(b.h - a.h) < 0.02 || Math.abs(b.w - a.w) < 0.02);
    assert.equal(await viewerCall(ctx.page, (pv, s) => s.mode), 'fitPage');
  });
});

test('rotating a page in fit-width mode turns it landscape and refits to the widest row', async () => {
  await show('/docs/p8.ofd');
  const before = await box(1);
  await ctx.page.evaluate(() => window.__lumvo.rotate.page(1));
  assert.deepEqual(await ctx.page.evaluate(() => [window.__lumvo.rotate.get(1), window.__lumvo.rotate.size(1), window.__lumvo.rotate.all().slice(0, 3)]), [90, { w: 297, h: 210 }, [0, 90, 0]]);
  const [rotated, upright, a] = [await box(1), await box(0), await avail()];
  assert.ok(rotated.w > rotated.h, 'landscape placeholder');
  assert.ok(Math.abs(rotated.w - a.w) < 0.02, `rotated page ${rotated.w} fits ${a.w}`);
  assert.ok(upright.w < before.w, 'the other pages shrink with the new zoom');
  await ctx.page.waitForSelector('#pages .page[data-index="1"] > svg');
  const thumbRatio = await ctx.page.$eval('#railList .thumb[data-index="1"] .thumb-sheet', (e) => e.style.aspectRatio);
  assert.equal(thumbRatio.replace(/\s/g, ''), '297/210');
  await ctx.page.evaluate(() => window.__lumvo.rotate.reset());
  assert.deepEqual(await ctx.page.evaluate(() => window.__lumvo.rotate.all().slice(0, 3)), [0, 0, 0]);
  await ctx.page.evaluate(() => window.__lumvo.rotate.reset());
  await ctx.page.waitForFunction(() => [...document.querySelectorAll('#toasts .toast')].some((e) => e.textContent === '当前没有旋转过的页面'));
});

test('turning the page being read keeps it in place: its top, or the same share of it, stays at the top', async () => {
  const cases = [
    // [share of page 5's height scrolled past before turning it]
    0, 0.5,
  ];
  for (const share of cases) {
    await show('/docs/p8.ofd');
    const place = await viewerCall(ctx.page, (pv, s, k) => {
      pv.goPage(5);
      const stage = document.getElementById('stage');
      if (k) stage.scrollTop = s.pageTops[5] + k * s.pageEls[5].offsetHeight;
      return stage.scrollTop - s.pageTops[5];
    }, share);
    await ctx.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    await ctx.page.evaluate(() => window.__lumvo.rotate.page(5));
    const after = await viewerCall(ctx.page, (pv, s) => {
      const stage = document.getElementById('stage');
      return { current: s.current, offset: stage.scrollTop - s.pageTops[5], height: s.pageEls[5].offsetHeight, landscape: s.pageEls[5].offsetWidth > s.pageEls[5].offsetHeight };
    });
    assert.equal(after.current, 5, `share ${share}`);
    assert.equal(after.landscape, true);
    const want = share ? share * after.height : place;
    assert.ok(Math.abs(after.offset - want) <= 1, `share ${share}: ${after.offset} from the page top, wanted ${want}`);
  }
});

test('a jump over more than a few pages lands at once; a short one scrolls smoothly', async () => {
  await show('/docs/p25.ofd');
  const jump = (i) => viewerCall(ctx.page, (pv, s, to) => {
    pv.goPage(to);
    return { at: document.getElementById('stage').scrollTop, want: s.pageTops[to] - 16 };
  }, i);
  const far = await jump(20);
  assert.ok(Math.abs(far.at - far.want) <= 1, `far jump at ${far.at}, wanted ${far.want}`);
  const near = await jump(22);
  assert.ok(Math.abs(near.at - near.want) > 1, 'a two-page step does not land in the same turn');
  assert.ok(Math.abs(await scrollSettled(ctx.page) - near.want) <= 1);
});

test('spread view pairs pages and lands on odd pages', async () => {
  await show('/docs/p8.ofd');
  await viewerCall(ctx.page, (pv) => pv.toggleSpread());
  assert.equal(await text(ctx.page, '#stMode'), '双页');
  assert.ok(await ctx.page.$('#pages.spread'));
  assert.ok(await ctx.page.$('#btnSpread.active'));
  const tops = await viewerCall(ctx.page, (pv, s) => s.pageTops);
  const [b0, b1, b2] = [await box(0), await box(1), await box(2)];
  assert.equal(b0.top, b1.top);
  assert.ok(b1.left > b0.left);
  assert.ok(Math.abs(b2.top - tops[2]) < 1 && Math.abs(b0.top - tops[0]) < 1, 'computed tops match the drawn rows');
  assert.deepEqual(await ctx.page.$eval('#stage', (e) => e.scrollWidth <= e.clientWidth), true, 'a fitted pair needs no sideways scrolling');
  await viewerCall(ctx.page, (pv) => pv.goPage(3));
  await scrollSettled(ctx.page);
  assert.equal(await ctx.page.$eval('#pageInput', (e) => e.value), '3');
  assert.equal(await viewerCall(ctx.page, (pv, s) => [pv.pageStep(), s.current]).then((r) => r.join()), '2,2');
  const stored = await ctx.page.evaluate(() => JSON.parse(localStorage.getItem('ofd-recent')).spread);
  assert.equal(stored, true);
  await viewerCall(ctx.page, (pv) => pv.toggleSpread());
  assert.equal(await text(ctx.page, '#stMode'), '单页');
});

test('the current page is the one under the 32 % line', async () => {
  await show('/docs/p8.ofd');
  const probe = async (delta) => {
    await ctx.page.evaluate((d) => {
      const stage = document.getElementById('stage');
      const tops = [...document.querySelectorAll('#pages .page')].map((e) => e.offsetTop);
      stage.scrollTop = tops[5] - 0.32 * stage.clientHeight + d;
    }, delta);
    await ctx.page.waitForFunction(() => document.getElementById('stage').scrollTop > 0);
    await ctx.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    return [await ctx.page.$eval('#pageInput', (e) => e.value), await text(ctx.page, '#stPage')];
  };
  assert.deepEqual(await probe(2), ['6', '第 6 / 8 页']);
  assert.deepEqual(await probe(-2), ['5', '第 5 / 8 页']);
  const pct = await text(ctx.page, '#stPercent');
  assert.match(pct, /^\d+%$/);
  assert.ok(Number.parseInt(pct, 10) > 40 && Number.parseInt(pct, 10) < 90, pct);
});

/** Waits until the viewer's rendering queue has nothing running. */
function renderingIdle() {
  return waitUntil(ctx.page, async () => {
    const { activeViewer } = await import('/ui/js/app/viewers.js');
    return activeViewer().stats().queueIdle;
  });
}

async function scrollThrough() {
  return ctx.page.evaluate(async () => {
    const stage = document.getElementById('stage');
    const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    while (stage.scrollTop + stage.clientHeight < stage.scrollHeight - 2) {
      stage.scrollTop += stage.clientHeight * 0.8;
      await frame();
      await new Promise((r) => setTimeout(r, 30));
    }
    await frame();
    const pages = [...document.querySelectorAll('#pages .page')];
    return { withContent: pages.filter((p) => p.firstElementChild).map((p) => Number(p.dataset.index)), n: pages.length };
  });
}

test('drawn pages are kept up to a bound; beyond it the least recently drawn are let go', async (t) => {
  const kept = await ctx.page.evaluate(async () => (await import('/ui/js/app/viewer/drawn-buffer.js')).DRAWN_PAGES_KEPT);
  for (const [path, frees] of [['/docs/p8.ofd', false], ['/docs/p25.ofd', true]]) {
    await t.test(path, async () => {
      await show(path);
      const { withContent, n } = await scrollThrough();
      assert.ok(withContent.includes(n - 1), 'the last page is drawn');
      assert.equal(withContent.includes(0), !frees);
      assert.ok(withContent.length <= kept, `${withContent.length} pages drawn, at most ${kept} kept`);
      assert.deepEqual(await viewerCall(ctx.page, (pv, s) => [...s.rendered]), withContent, 'the views know what is drawn');
    });
  }
});

test('a PDF page re-renders after a 20 % zoom step but not after a 1 % width change', async () => {
  await show('/docs/p4.pdf');
  await ctx.page.waitForSelector('#pages .page[data-index="0"] > canvas.pdf-canvas');
  await ctx.page.evaluate(() => { window.__canvas0 = document.querySelector('#pages .page[data-index="0"] > canvas'); });
  const same = () => ctx.page.evaluate(() => document.querySelector('#pages .page[data-index="0"] > canvas') === window.__canvas0);
  await viewerCall(ctx.page, (pv, s) => pv.setZoom(s.zoom * 1.01));
  // the delayed render pass has run and chosen: nothing to draw again
  await waitUntil(ctx.page, async () => {
    const { activeViewer } = await import('/ui/js/app/viewers.js');
    return activeViewer().zoomTimer === null && activeViewer().stats().queueIdle;
  });
  assert.deepEqual(await viewerCall(ctx.page, (pv, s) => s.rendering.size), 0);
  assert.equal(await same(), true, 'a 1 % change keeps the canvas');
  await viewerCall(ctx.page, (pv, s) => pv.setZoom(s.zoom * 1.2));
  assert.equal(await same(), true, 'the old canvas stays until the new one is ready');
  await ctx.page.waitForFunction(() => document.querySelector('#pages .page[data-index="0"] > canvas') !== window.__canvas0);
  const r = await viewerCall(ctx.page, (pv, s, a, v) => [Math.round(v.pageView(0).element.getBoundingClientRect().width), v.pageView(0).drawn.width]);
  assert.ok(Math.abs(r[0] - r[1]) <= 1, `canvas drawn for ${r[1]} px in a ${r[0]} px page`);
});

test('a page that fails shows its error box and the others draw', async () => {
  await show('/docs/broken-page.ofd');
  await ctx.page.waitForSelector('#pages .page[data-index="0"] .page-error');
  const err = await ctx.page.$eval('#pages .page[data-index="0"] .page-error', (e) => [...e.children].map((c) => c.textContent));
  assert.equal(err[0], '第 1 页渲染失败');
  assert.match(err[1], /Page_0/);
  await ctx.page.waitForSelector('#pages .page[data-index="1"] > svg');
  assert.equal(await viewerCall(ctx.page, (pv, s) => [s.rendered.has(0), s.rendered.has(1)]).then(String), 'false,true');
  assert.ok(ctx.logs.some((l) => l.text.includes('页面渲染失败')));
});

test('a page turned by its own dictionary is not drawn again and again', async () => {
  await show('/docs/turned.pdf');
  await ctx.page.waitForSelector('#pages .page[data-index="0"] > canvas.pdf-canvas');
  const b = await box(0);
  assert.ok(b.w > b.h, 'the page shows landscape');
  await ctx.page.evaluate(() => { window.__canvas0 = document.querySelector('#pages .page[data-index="0"] > canvas'); });
  await viewerCall(ctx.page, (pv, s, a, v) => { for (let k = 0; k < 5; k++) v.refresh(); return v.pageView(0).isStale(); })
    .then((stale) => assert.equal(stale, false));
  await renderingIdle();
  assert.equal(await ctx.page.evaluate(() => document.querySelector('#pages .page[data-index="0"] > canvas') === window.__canvas0), true);
  const emptied = await ctx.page.evaluate(() => {
    window.__lumvo.rotate.page(0);
    return !document.querySelector('#pages .page[data-index="0"] > canvas');
  });
  assert.equal(emptied, true, 'a view rotation empties the page at once');
  await ctx.page.waitForFunction(() => document.querySelector('#pages .page[data-index="0"] > canvas')?.dataset.rotation === '90');
});

test('switching tabs while pages render leaves no page blank', async () => {
  await show('/docs/p4.pdf');
  await ctx.page.evaluate(() => { window.__lumvo.open('/docs/turned.pdf'); });
  await ctx.page.waitForFunction(() => window.__lumvo.tabs.length === 2 && window.__lumvo.tabs.every((t) => t.loaded));
  const first = await ctx.page.evaluate(() => window.__lumvo.tabs[0].id);
  await ctx.page.evaluate((id) => window.__lumvo.switch(id), first);
  await ctx.page.waitForFunction(() => document.querySelector('#pages .page[data-index="0"] > canvas')
    && document.querySelector('#pages .page[data-index="1"] > canvas'));
  assert.equal(await text(ctx.page, '#docName'), 'p4.pdf');
  assert.deepEqual(await viewerCall(ctx.page, (pv, s) => [...s.rendering]), []);
});

test('a page whose own size is learnt when it is drawn gets that size, and the rail too', async () => {
  await show('/docs/own-area-last.ofd');
  const ratio = (b) => Math.round((b.w / b.h) * 100) / 100;
  assert.equal(ratio(await box(9)), 0.71, 'laid out at the document size before it is drawn');
  await viewerCall(ctx.page, (pv) => pv.goPage(9));
  await scrollSettled(ctx.page);
  await ctx.page.waitForFunction(() => document.querySelector('#pages .page[data-index="9"] svg'));
  assert.equal(ratio(await box(9)), 1.5);
  assert.equal(ratio(await box(8)), 0.71);
  const sheet = await ctx.page.$eval('#railList .thumb[data-index="9"] .thumb-sheet', (e) => e.style.aspectRatio);
  assert.equal(sheet.replace(/\s/g, ''), '210/140');
});
