// The outline panel's tree: opening and closing entries with the mouse and the keys, what was
// opened kept for the tab, the current section marked (on the closed entry that holds it),
// and an outline larger than the budget: rows made only near the view, a note of what was left.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ofdFixture, pageXml, pathObject } from '../../support/ofd-fixture.mjs';
import { OFD_TYPE, ofdOfPages, viewerSession, viewerCall, scrollSettled } from './viewer-fixtures.mjs';

const go = (id) => `<ofd:Actions><ofd:Action Event="CLICK"><ofd:Goto><ofd:Dest Type="XYZ" PageID="${id}"/></ofd:Goto></ofd:Action></ofd:Actions>`;
const elem = (title, page, inner = '', attrs = '') => `<ofd:OutlineElem Title="${title}"${attrs}>${page ? go(page) : ''}${inner}</ofd:OutlineElem>`;

/** Chapters 一 (page 1; 1.1 → page 2, 1.2 → page 3), 二 (page 5, closed in the file; 2.1 → page 6), 三 (page 8). */
const BOOK = elem('第一章', 1, elem('1.1 节', 2) + elem('1.2 节', 3))
  + elem('第二章', 5, elem('2.1 节', 6), ' Expanded="false"')
  + elem('第三章', 8);

/** n chapters of ten sections each; the first chapter leads to page 1, the others to page 2. */
function bigOutline(chapters) {
  const parts = [];
  for (let c = 1; c <= chapters; c++) {
    const kids = Array.from({ length: 10 }, (_, k) => `<ofd:OutlineElem Title="${c}.${k + 1}"/>`).join('');
    parts.push(elem(`第${c}章`, c === 1 ? 1 : 2, kids));
  }
  return parts.join('');
}

const pages = (n) => Array.from({ length: n }, (_, i) => pageXml(pathObject({ id: 10 + i })));
const mounts = {
  '/docs/book.ofd': { body: ofdFixture({ pages: pages(9), rootExtra: `<ofd:Outlines>${BOOK}</ofd:Outlines>` }), type: OFD_TYPE },
  '/docs/big.ofd': { body: ofdFixture({ pages: pages(2), rootExtra: `<ofd:Outlines>${bigOutline(400)}</ofd:Outlines>` }), type: OFD_TYPE },
  '/docs/plain.ofd': { body: ofdOfPages(3), type: OFD_TYPE },
};
const ctx = viewerSession(mounts);

async function openPanel() {
  await ctx.page.click('#btnOutline');
  await ctx.page.waitForSelector('#outlineTree .ol-item, #outlineTree .ol-grid');
}

const rows = () => ctx.page.$$eval('#outlineTree .ol-item', (els) => els
  .sort((a, b) => parseFloat(a.style.top) - parseFloat(b.style.top))
  .map((e) => `${'  '.repeat(Number(e.getAttribute('aria-level')) - 1)}${e.querySelector('.ol-text').textContent}${e.getAttribute('aria-expanded') === 'false' ? ' +' : ''}${e.classList.contains('cur') ? ' *' : ''}`));

const focusedTitle = () => ctx.page.evaluate(() => document.activeElement?.querySelector?.('.ol-text')?.textContent ?? null);
const pageNo = () => ctx.page.$eval('#pageInput', (e) => e.value);

test('entries open and close by their triangles and by the keys, without turning pages', async () => {
  await ctx.show('/docs/book.ofd');
  await openPanel();
  assert.deepEqual(await rows(), ['第一章 *', '  1.1 节', '  1.2 节', '第二章 +', '第三章'], 'a closed entry of the file starts closed');
  await ctx.page.click('#outlineTree .ol-item[aria-expanded="false"] .ol-twisty');
  assert.deepEqual(await rows(), ['第一章 *', '  1.1 节', '  1.2 节', '第二章', '  2.1 节', '第三章']);
  assert.equal(await pageNo(), '1', 'the triangle does not go to the page');

  await ctx.page.focus('#outlineTree .ol-item[data-entry="0"]');
  const steps = [
    // [key, rows after, focused after]
    ['ArrowLeft', ['第一章 + *', '第二章', '  2.1 节', '第三章'], '第一章'],
    ['ArrowLeft', ['第一章 + *', '第二章', '  2.1 节', '第三章'], '第一章'],
    ['ArrowRight', ['第一章 *', '  1.1 节', '  1.2 节', '第二章', '  2.1 节', '第三章'], '第一章'],
    ['ArrowRight', null, '1.1 节'],
    ['ArrowDown', null, '1.2 节'],
    ['ArrowLeft', null, '第一章'],
    ['ArrowDown', null, '1.1 节'],
    ['End', null, '第三章'],
    ['ArrowUp', null, '2.1 节'],
  ];
  for (const [key, after, focused] of steps) {
    await ctx.page.keyboard.press(key);
    if (after) assert.deepEqual(await rows(), after, key);
    assert.equal(await focusedTitle(), focused, key);
  }
  assert.equal(await pageNo(), '1', '← and → in the outline leave the page where it is');
  await ctx.page.keyboard.press('Enter');
  await scrollSettled(ctx.page);
  assert.equal(await pageNo(), '6', 'Enter goes to the entry\'s page');
});

test('what was opened stays while the tab lives: over closing the panel and switching tabs', async () => {
  await ctx.show('/docs/book.ofd');
  await openPanel();
  await ctx.page.click('#outlineTree .ol-item[data-entry="0"] .ol-twisty');
  await ctx.page.click('#outlineTree .ol-item[aria-expanded="false"]:not([data-entry="0"]) .ol-twisty');
  const kept = ['第一章 + *', '第二章', '  2.1 节', '第三章'];
  assert.deepEqual(await rows(), kept);
  await ctx.page.click('#btnOutline');
  await openPanel();
  assert.deepEqual(await rows(), kept, 'closing and opening the panel');
  await ctx.page.evaluate(() => window.__lumvo.open('/docs/plain.ofd'));
  await ctx.page.waitForFunction(() => document.querySelectorAll('#tabList .tab').length === 2 && document.querySelector('#outlineTree .ol-grid'));
  await ctx.page.click('#tabList .tab:nth-child(1)');
  await ctx.page.waitForSelector('#outlineTree .ol-item');
  assert.deepEqual(await rows(), kept, 'switching away and back');
});

test('the current section is marked as pages turn, on the closed entry that holds it', async () => {
  await ctx.show('/docs/book.ofd');
  await openPanel();
  const cases = [
    // [page, marked rows]
    [3, ['第一章', '  1.1 节', '  1.2 节 *', '第二章 +', '第三章']],
    [4, ['第一章', '  1.1 节', '  1.2 节 *', '第二章 +', '第三章']],
    [6, ['第一章', '  1.1 节', '  1.2 节', '第二章 + *', '第三章']],
    [9, ['第一章', '  1.1 节', '  1.2 节', '第二章 +', '第三章 *']],
    [2, ['第一章', '  1.1 节 *', '  1.2 节', '第二章 +', '第三章']],
  ];
  for (const [page, want] of cases) {
    await viewerCall(ctx.page, (pv, s, i) => pv.goPage(i), page - 1);
    await scrollSettled(ctx.page);
    assert.deepEqual(await rows(), want, `page ${page}`);
  }
});

test('an outline past the budget: the first level at once, rows only near the view, a note of what was left', async () => {
  await ctx.show('/docs/plain.ofd');
  await ctx.page.evaluate(async () => { (await import('/ui/js/limits.js')).LIMITS.outlineEntries = 2500; });
  await ctx.page.evaluate(() => window.__lumvo.open('/docs/big.ofd'));
  await ctx.page.waitForFunction(() => document.querySelectorAll('#tabList .tab').length === 2 && !document.getElementById('busy').classList.contains('on'));
  await openPanel();
  assert.equal(await ctx.page.$eval('#outlineTree .ol-note', (e) => e.textContent), '目录条目过多或层级过深，只显示了前 2,500 个，另有 1,900 个未读取');
  const mounted = await ctx.page.$$eval('#outlineTree .ol-item', (els) => els.length);
  assert.ok(mounted > 5 && mounted < 80, `${mounted} rows in the document`);
  assert.deepEqual((await rows()).slice(0, 3), ['第1章 *', '  1.1', '  1.2']);
  await ctx.page.$eval('#outlineTree', (e) => { e.scrollTop = e.scrollHeight; });
  await ctx.page.waitForFunction(() => [...document.querySelectorAll('#outlineTree .ol-text')].some((t) => t.textContent === '228.2'));
  assert.ok(await ctx.page.$$eval('#outlineTree .ol-item', (els) => els.length) < 80);
  assert.equal(await ctx.page.$$eval('#outlineTree .ol-text', (els) => els.some((t) => t.textContent === '228.3')), false, 'nothing past the budget');
});
