// The find bar in the viewer (no host): keys, the count, moving through matches across
// pages with the current one in view and marked, the case option, closing, and each tab
// keeping its own query.
import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser } from '../support/browser.mjs';
import { ofdFixture, pageXml } from '../support/ofd-fixture.mjs';
import { makePdf } from './pdf-fixtures.mjs';
import { loadViewer, openDocs } from './shell/viewer-page.mjs';

const code = (x, y, text) => `<ofd:TextCode X="${x}" Y="${y}" DeltaX="g 40 5">${text}</ofd:TextCode>`;
const text = (id, y, str) => `<ofd:TextObject ID="${id}" Boundary="20 ${y} 170 10" Size="5">${code(0, 5, str)}</ofd:TextObject>`;

/** Six pages: "合计" once on page 1, twice on page 4, once on page 6 (its lower half). */
function sixPages() {
  const lines = {
    0: [text(1, 30, '合计 12345'), text(2, 50, 'Total total TOTAL')],
    3: [text(3, 40, '小计与合计'), text(4, 200, '合计')],
    5: [text(5, 250, '总合计')],
  };
  return ofdFixture({ pages: Array.from({ length: 6 }, (_, i) => pageXml((lines[i] || [text(9, 30, `第${i + 1}页`)]).join(''))) });
}

/** Two pages of 60 lines "第n行 合计" each: more objects than a budget of 50 lets a page draw. */
function crowdedPages() {
  const lines = Array.from({ length: 60 }, (_, i) => text(i + 1, 4 + i * 4, `第${i}行 合计`)).join('');
  return ofdFixture({ pages: [pageXml(lines), pageXml(lines)] });
}

/** Two hundred pages with a word on every page, for a search cut short by the next one. */
function manyPages() {
  return ofdFixture({ pages: Array.from({ length: 200 }, (_, i) => pageXml(text(1, 30, `甲乙丙 第${i + 1}页 丁`))) });
}

let ctx;
before(async () => {
  const pdfPages = Array.from({ length: 3 }, (_, i) => ({ w: 595, h: 842, text: `Find me on page ${i + 1}` }));
  ctx = await openBrowser({
    mounts: {
      '/docs/six.ofd': { body: sixPages(), type: 'application/octet-stream' },
      '/docs/many.ofd': { body: manyPages(), type: 'application/octet-stream' },
      '/docs/crowded.ofd': { body: crowdedPages(), type: 'application/octet-stream' },
      '/docs/three.pdf': { body: makePdf({ pages: pdfPages }), type: 'application/pdf' },
    },
  });
});
after(async () => { await ctx?.close(); });
beforeEach(async () => { await loadViewer(ctx.page, ctx.url); });

const count = (page) => page.$eval('#findCount', (e) => e.textContent);
const waitCount = (page, want) => page.waitForFunction((w) => document.getElementById('findCount').textContent === w, want, { timeout: 20000 });

/**
 * The page whose highlight is marked current, once it is drawn and in the stage's view, the
 * only current mark among the pages shown (a hidden tab keeps its own).
 */
function waitCurrentShown(page, index) {
  return page.waitForFunction((i) => {
    const hit = document.querySelector(`#pages .page[data-index="${i}"] .find-hit.current`);
    if (!hit) return false;
    const r = hit.getBoundingClientRect();
    const v = document.getElementById('stage').getBoundingClientRect();
    return r.top >= v.top && r.bottom <= v.bottom && document.querySelectorAll('#pages .find-hit.current').length === 1;
  }, index, { timeout: 20000 });
}

test('Ctrl+F, typing, Enter / Shift+Enter and F3 / Shift+F3 move through the matches of every page', async () => {
  const { page } = ctx;
  await openDocs(page, '/docs/six.ofd');
  await page.keyboard.press('Control+f');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'findInput');
  await page.keyboard.type('合计');
  await waitCount(page, '1 / 4');
  await waitCurrentShown(page, 0);
  const steps = [['Enter', '2 / 4', 3], ['Enter', '3 / 4', 3], ['Enter', '4 / 4', 5], ['Enter', '1 / 4', 0],
    ['Shift+Enter', '4 / 4', 5], ['F3', '1 / 4', 0], ['Shift+F3', '4 / 4', 5], ['Shift+F3', '3 / 4', 3]];
  for (const [key, want, index] of steps) {
    await page.keyboard.press(key);
    await waitCount(page, want);
    await waitCurrentShown(page, index);
  }
  // Page 4 shows both of its matches, the second one marked current.
  assert.deepEqual(await page.$$eval('#pages .page[data-index="3"] .find-hit', (els) => els.map((e) => e.className)), ['find-hit', 'find-hit current']);
  // F3 works with the focus outside the bar as well.
  await page.mouse.click(600, 500);
  await page.keyboard.press('F3');
  await waitCount(page, '4 / 4');
});

test('无匹配, the case option, Esc closing and Ctrl+F bringing the query back', async () => {
  const { page } = ctx;
  await openDocs(page, '/docs/six.ofd');
  await page.click('#btnFind');
  await page.fill('#findInput', '不存在的词');
  await waitCount(page, '无匹配');
  assert.equal(await page.$eval('#findBar', (e) => e.classList.contains('no-match')), true);
  await page.fill('#findInput', 'total');
  await waitCount(page, '1 / 3');
  await page.check('#findCase');
  await waitCount(page, '1 / 1');
  await page.fill('#findInput', 'TOTAL');
  await waitCount(page, '1 / 1');
  await page.uncheck('#findCase');
  await waitCount(page, '1 / 3');
  await page.keyboard.press('Escape');
  assert.equal(await page.isVisible('#findBar'), false);
  assert.equal(await page.$$eval('.find-highlights', (els) => els.length), 0);
  await page.keyboard.press('Control+f');
  assert.equal(await page.$eval('#findInput', (e) => e.value), 'TOTAL');
  await waitCount(page, '1 / 3');
  assert.equal(await page.evaluate(() => window.getSelection().toString()), 'TOTAL');
});

test('each tab keeps its own query; a PDF is searched through the same bar', async () => {
  const { page } = ctx;
  await openDocs(page, '/docs/six.ofd');
  await page.keyboard.press('Control+f');
  await page.keyboard.type('合计');
  await waitCount(page, '1 / 4');
  await openDocs(page, '/docs/three.pdf');
  await page.waitForFunction(() => document.getElementById('findInput').value === '');
  assert.equal(await count(page), '');
  await page.fill('#findInput', 'find ME');
  await waitCount(page, '1 / 3');
  await waitCurrentShown(page, 0);
  await page.keyboard.press('Enter');
  await waitCount(page, '2 / 3');
  await waitCurrentShown(page, 1);
  await page.click('#tabList .tab:nth-child(1)');
  await page.waitForFunction(() => document.getElementById('findInput').value === '合计');
  await waitCount(page, '1 / 4');
  await page.click('#tabList .tab:nth-child(2)');
  await page.waitForFunction(() => document.getElementById('findInput').value === 'find ME');
  await waitCount(page, '2 / 3');
});

test('a new query cancels the search before it: the count is the new one\'s alone', async () => {
  const { page } = ctx;
  await openDocs(page, '/docs/many.ofd');
  await page.keyboard.press('Control+f');
  await page.keyboard.type('甲乙丙');
  await page.waitForFunction(() => /^\d+ \/ \d+$/.test(document.getElementById('findCount').textContent));
  await page.fill('#findInput', '第20');
  // 第20页 and 第200页, 第201页… do not exist beyond 200: 第20页, 第200页
  await waitCount(page, '1 / 2');
  await page.waitForFunction(() => !document.getElementById('findBar').classList.contains('searching'), null, { timeout: 60000 });
  assert.equal(await count(page), '1 / 2');
});

test('pages cut by the object budget are searched as far as they are drawn, and the bar says so', async () => {
  const { page } = ctx;
  await page.evaluate(async () => { (await import('/ui/js/limits.js')).LIMITS.pageObjects = 50; });
  await openDocs(page, '/docs/crowded.ofd');
  await page.click('#btnFind');
  await page.fill('#findInput', '合计');
  await waitCount(page, '1 / 100');
  assert.deepEqual(await page.$$eval('#findNotes > div', (els) => els.map((e) => e.textContent)),
    ['第 1 页内容过多，只搜索了前 50 个对象', '第 2 页内容过多，只搜索了前 50 个对象']);
  assert.equal(await page.isVisible('#findNotes'), true);
  await page.fill('#findInput', '第55行');
  await waitCount(page, '无匹配');
  await page.keyboard.press('Escape');
  assert.equal(await page.isVisible('#findNotes'), false);
});
