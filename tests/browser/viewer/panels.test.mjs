// The thumbnail rail and the outline panel: lazy thumbnails, the persisted rail choice,
// highlighting while reading, and the page grid of documents without an outline.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makePdf } from '../pdf-fixtures.mjs';
import { corpusSkip } from '../../support/paths.mjs';
import { OFD_TYPE, PDF_TYPE, ofdOfPages, openViewer, viewerSession, viewerCall, scrollSettled, waitFitted } from './viewer-fixtures.mjs';

const mounts = {
  '/docs/marks.ofd': { body: ofdOfPages(12, { bookmarks: [{ name: '第二', page: 2 }, { name: '第五 <b>', page: 5, children: [{ name: '无目标' }] }, { name: '第九', page: 9 }] }), type: OFD_TYPE },
  '/docs/unordered.ofd': { body: ofdOfPages(12, { bookmarks: [{ name: '甲', page: 1 }, { name: '乙', page: 9 }, { name: '丙', page: 5 }] }), type: OFD_TYPE },
  '/docs/plain.ofd': { body: ofdOfPages(6), type: OFD_TYPE },
  '/docs/long.ofd': { body: ofdOfPages(40), type: OFD_TYPE },
  '/docs/book.pdf': {
    body: makePdf({
      pages: [1, 2, 3, 4].map((k) => ({ w: 595, h: 842, text: `Page ${k}` })),
      outline: [{ title: '第一章', dest: 0, kids: [{ title: '1.1 <i>', dest: 1 }] }, { title: '附录', dest: 'appendix' }],
      dests: { appendix: 3 },
    }),
    type: PDF_TYPE,
  },
};

const ctx = viewerSession(mounts);
const show = (path) => ctx.show(path);

const railState = () => ctx.page.evaluate(() => ({
  on: document.getElementById('rail').classList.contains('on'),
  active: document.getElementById('btnSide').classList.contains('active'),
  width: document.getElementById('rail').getBoundingClientRect().width,
}));

test('thumbnails are drawn around the rail\'s scroll position only', async () => {
  await show('/docs/long.ofd');
  await ctx.page.waitForSelector('#railList .thumb[data-index="0"] .thumb-sheet > svg');
  const drawn = () => ctx.page.$$eval('#railList .thumb', (els) => els.filter((t) => t.querySelector('.thumb-sheet').firstElementChild).map((t) => Number(t.dataset.index)));
  const first = await drawn();
  assert.ok(first.length >= 3 && first.length < 15, `drawn at the top: ${first}`);
  assert.equal(await ctx.page.$eval('#railList .thumb.cur', (e) => e.dataset.index), '0');
  assert.deepEqual(await ctx.page.$$eval('#railList .thumb-no', (els) => els.slice(0, 3).map((e) => e.textContent)), ['1', '2', '3']);
  await ctx.page.$eval('#rail', (r) => { r.scrollTop = r.scrollHeight; });
  await ctx.page.waitForSelector('#railList .thumb[data-index="39"] .thumb-sheet > svg');
  const later = await drawn();
  assert.ok(!later.includes(20), `middle thumbnails stay undrawn: ${later}`);
  const kept = await ctx.page.evaluate(async () => {
    const { activeViewer } = await import('/ui/js/app/viewers.js');
    const rail = activeViewer().rail;
    return { first: rail.views.get(0)?.renderingState, inDocument: document.querySelectorAll('#railList .thumb').length };
  });
  assert.equal(kept.first, 'finished', 'thumbnails are never freed, also when out of the list');
  assert.ok(kept.inDocument < 40, `${kept.inDocument} thumbnails in the document`);
  await ctx.page.click('#railList .thumb[data-index="37"]');
  await scrollSettled(ctx.page);
  assert.equal(await ctx.page.$eval('#pageInput', (e) => e.value), '38');
  assert.equal(await ctx.page.$eval('#railList .thumb.cur', (e) => e.dataset.index), '37');
});

test('the rail follows the page being read: End, Home and a jump bring its thumbnail into view, drawn', async () => {
  await show('/docs/long.ofd');
  const thumbShown = (i) => ctx.page.waitForFunction((index) => {
    const rail = document.getElementById('rail').getBoundingClientRect();
    const thumb = document.querySelector(`#railList .thumb[data-index="${index}"]`);
    if (!thumb) return false; // the rail's list makes it once it comes near
    const r = thumb.getBoundingClientRect();
    return thumb.classList.contains('cur') && r.top >= rail.top - 0.5 && r.bottom <= rail.bottom + 0.5
      && !!thumb.querySelector('.thumb-sheet > svg');
  }, i);
  const steps = [
    // [how, page index after]
    [() => ctx.page.keyboard.press('End'), 39],
    [() => ctx.page.keyboard.press('Home'), 0],
    [() => viewerCall(ctx.page, (pv, s, i) => pv.goPage(i), 20), 20],
  ];
  for (const [act, index] of steps) {
    await act();
    await thumbShown(index);
  }
});

test('the rail and its choice survive a reload', async () => {
  await openViewer(ctx.page, ctx.url);
  await ctx.page.evaluate(() => localStorage.clear());
  await show('/docs/plain.ofd');
  assert.deepEqual(await railState(), { on: true, active: true, width: 164 });
  const fitBefore = await ctx.page.$eval('#pages .page', (e) => e.getBoundingClientRect().width);
  await ctx.page.evaluate(async () => (await import('/ui/js/app/rail.js')).toggleRail());
  await waitFitted(ctx.page);
  assert.ok(await ctx.page.$eval('#pages .page', (e) => e.getBoundingClientRect().width) > fitBefore + 100, 'hiding the rail widens the pages');
  assert.deepEqual(await railState(), { on: false, active: false, width: 0 });
  await show('/docs/plain.ofd');
  assert.deepEqual(await railState(), { on: false, active: false, width: 0 });
  await ctx.page.evaluate(async () => (await import('/ui/js/app/rail.js')).toggleRail());
  await openViewer(ctx.page, ctx.url);
  assert.deepEqual(await railState(), { on: false, active: true, width: 0 }, 'no document: no rail, the button still shows the choice');
  assert.equal(await ctx.page.evaluate(() => JSON.parse(localStorage.getItem('ofd-recent')).railOn), true);
});

async function openOutline() {
  await ctx.page.evaluate(async () => (await import('/ui/js/app/outline.js')).toggleOutline());
  await ctx.page.waitForFunction(() => document.querySelector('#outlineTree .ol-item, #outlineTree .ol-grid'));
  await waitFitted(ctx.page);
}

async function highlightOn(pageNo) {
  await viewerCall(ctx.page, (pv, s, i) => pv.goPage(i), pageNo - 1);
  await scrollSettled(ctx.page);
  assert.equal(await ctx.page.$eval('#pageInput', (e) => e.value), String(pageNo));
  return ctx.page.$$eval('#outlineTree .ol-item.cur .ol-text', (els) => els.map((e) => e.textContent));
}

test('the outline highlights the entry of the current page', async (t) => {
  await show('/docs/marks.ofd');
  await openOutline();
  assert.ok(await ctx.page.$('#btnOutline.active'));
  const items = await ctx.page.$$eval('#outlineTree .ol-item', (els) => els.map((e) => [e.querySelector('.ol-text').textContent, e.querySelector('.ol-pg')?.textContent ?? null]));
  assert.deepEqual(items, [['第二', '2'], ['第五 <b>', '5'], ['无目标', null], ['第九', '9']]);
  assert.equal(await ctx.page.$$eval('#outlineTree .ol-item[aria-level="2"]', (els) => els.length), 1);
  const cases = [[1, []], [4, ['第二']], [7, ['第五 <b>']], [9, ['第九']], [11, ['第九']], [2, ['第二']]];
  for (const [pageNo, expected] of cases) {
    await t.test(`page ${pageNo}`, async () => assert.deepEqual(await highlightOn(pageNo), expected));
  }
  await t.test('an entry without a page does nothing', async () => {
    // a jump would set the page field within the click itself
    await ctx.page.click('#outlineTree .ol-item:not(:has(.ol-pg))');
    assert.equal(await ctx.page.$eval('#pageInput', (e) => e.value), '2');
  });
  await t.test('a click on an entry jumps', async () => {
    await ctx.page.click('#outlineTree .ol-item:has(.ol-pg) >> text=第九');
    await scrollSettled(ctx.page);
    assert.equal(await ctx.page.$eval('#pageInput', (e) => e.value), '9');
  });
});

test('entries out of page order: the walk stops at the first entry beyond the page', async () => {
  await show('/docs/unordered.ofd');
  await openOutline();
  assert.deepEqual(await highlightOn(6), ['甲']);
  assert.deepEqual(await highlightOn(10), ['丙']);
});

test('a document without bookmarks shows the page grid', async () => {
  await show('/docs/plain.ofd');
  await openOutline();
  assert.equal(await ctx.page.$eval('#outlineTree .ol-empty', (e) => e.textContent), '本文档没有内置目录，可按页快速跳转：');
  assert.deepEqual(await ctx.page.$$eval('#outlineTree .ol-grid .ol-pgbtn', (els) => els.map((e) => e.textContent)), ['1', '2', '3', '4', '5', '6']);
  assert.equal(await ctx.page.$eval('.ol-grid', (e) => getComputedStyle(e).gridTemplateColumns.split(' ').length), 4);
  assert.equal(await ctx.page.$eval('.ol-pgbtn.cur', (e) => e.textContent), '1');
  await ctx.page.click('.ol-pgbtn[data-index="3"]');
  await scrollSettled(ctx.page);
  assert.equal(await ctx.page.$eval('.ol-pgbtn.cur', (e) => e.textContent), '4');
});

test('an OFD whose contents are in its Outlines shows them, not the page grid', { skip: corpusSkip('ofd') }, async () => {
  await show('/corpus/ofd/z.ofd');
  await openOutline();
  const items = await ctx.page.$$eval('#outlineTree .ol-item', (els) => els.map((e) => [e.querySelector('.ol-text').textContent, e.querySelector('.ol-pg')?.textContent ?? null]));
  assert.deepEqual(items, [['11.4字型变换', '1'], ['1、一对一', '1'], ['2、多对一', '2'], ['3、一对多', '3'], ['4、多对多', '4']]);
  assert.equal(await ctx.page.$('#outlineTree .ol-grid'), null);
  assert.deepEqual(await highlightOn(3), ['3、一对多']);
});

test('a PDF outline shows as a tree with page labels', async () => {
  await ctx.show('/docs/book.pdf');
  await openOutline();
  const items = await ctx.page.$$eval('#outlineTree .ol-item', (els) => els.map((e) => [e.querySelector('.ol-text').textContent, e.querySelector('.ol-pg')?.textContent ?? null, e.getAttribute('aria-level') === '2']));
  assert.deepEqual(items, [['第一章', '1', false], ['1.1 <i>', '2', true], ['附录', '4', false]]);
  assert.deepEqual(await highlightOn(3), ['1.1 <i>']);
  assert.deepEqual(await highlightOn(4), ['附录']);
});
