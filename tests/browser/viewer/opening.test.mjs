// Opening documents in the viewer without a host: status lines, query parameters, failures,
// the recent list and overlapping opens.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser } from '../../support/browser.mjs';
import { corpusSkip } from '../../support/paths.mjs';
import { makePdf } from '../pdf-fixtures.mjs';
import { OFD_TYPE, PDF_TYPE, ofdOfPages, pdfWithTitle, openViewer, waitDocument, scrollSettled, text, toasts } from './viewer-fixtures.mjs';

const mounts = {
  '/docs/title.pdf': { body: pdfWithTitle('a<b> & "c"'), type: PDF_TYPE },
  '/docs/five.pdf': { body: makePdf({ pages: Array.from({ length: 5 }, (_, i) => ({ w: 595, h: 842, text: `Page ${i + 1}` })) }), type: PDF_TYPE },
  '/docs/notes.txt': { body: Buffer.from('plain words, no magic'), type: 'text/plain' },
  '/docs/damaged.pdf': { body: Buffer.from('%PDF-1.7\nthis is not a PDF body\n'), type: PDF_TYPE },
  '/docs/damaged.ofd': { body: Buffer.from('PK\x03\x04 not a package'), type: OFD_TYPE },
  '/docs/nothing.ofd': { body: Buffer.alloc(0), type: OFD_TYPE },
};
for (let k = 0; k < 11; k++) mounts[`/docs/r${k}.ofd`] = { body: ofdOfPages(1), type: OFD_TYPE };
for (const name of ['q1', 'q2', 'q3']) mounts[`/docs/${name}.ofd`] = { body: ofdOfPages(2), type: OFD_TYPE };

let ctx;
before(async () => { ctx = await openBrowser({ mounts }); });
after(async () => { await ctx?.close(); });

const live = (page) => page.evaluate(() => ({
  info: [...document.querySelectorAll('#stInfo .st-item')].map((e) => e.textContent),
  page: document.getElementById('stPage').textContent,
  input: document.getElementById('pageInput').value,
  inputMax: document.getElementById('pageInput').max,
  total: document.getElementById('pageTotal').textContent,
  percent: document.getElementById('stPercent').textContent,
  liveHidden: document.getElementById('stLive').classList.contains('hide'),
  name: document.getElementById('docName').textContent,
  nameTitle: document.getElementById('docName').dataset.tip,
  emptyHidden: document.getElementById('empty').hidden,
  placeholders: document.querySelectorAll('#pages .page').length,
}));

test('a corpus OFD and PDF open with their status lines', { skip: corpusSkip('ofd') || corpusSkip('pdf') }, async (t) => {
  const { page, url } = ctx;
  await t.test('OFD', async () => {
    await openViewer(page, url, '?src=/corpus/ofd/Page5.ofd');
    await waitDocument(page);
    const s = await live(page);
    assert.deepEqual(s.info.slice(0, 2), ['OFD · 共 5 页', '210×297 mm']);
    assert.match(s.info[2], /^内嵌字体 \d+ 个$/);
    assert.match(s.info[3], /^解析 \d+ ms$/);
    assert.match(s.info[4], /^(字体完整|字体缺失：.+)$/);
    assert.deepEqual([s.page, s.input, s.inputMax, s.total, s.placeholders], ['第 1 / 5 页', '1', '5', '/ 5', 5]);
    assert.deepEqual([s.name, s.nameTitle, s.emptyHidden, s.liveHidden], ['Page5.ofd', '/corpus/ofd/Page5.ofd', true, false]);
    assert.equal(await page.$eval('#pages .page', (e) => e.className), 'page kind-ofd');
    assert.equal(await page.$eval('#pages .page > svg', (e) => e.tagName.toLowerCase()), 'svg');
  });
  await t.test('PDF', async () => {
    await openViewer(page, url, '?src=/corpus/pdf/tracemonkey.pdf');
    await waitDocument(page);
    const s = await live(page);
    assert.deepEqual([s.info[0], s.info[1], s.info[3], s.info[4]], ['PDF · 共 14 页', '215.9×279.4 mm', 'pdf.js 渲染', '可正常阅读']);
    assert.match(s.info[2], /^解析 \d+ ms$/);
    assert.deepEqual([s.page, s.total, s.percent], ['第 1 / 14 页', '/ 14', '0%']);
    assert.ok(await page.$('#pages .page.kind-pdf > canvas.pdf-canvas'));
    await page.waitForSelector('#pages .page[data-index="0"] > .textLayer[data-index="0"]');
  });
});

test('the page query parameter', async (t) => {
  const { page, url } = ctx;
  const cases = [['3', 3], ['5', 5], ['0', 1], ['1', 1], ['6', 1], ['-2', 1], ['x', 1]];
  for (const [param, expected] of cases) {
    await t.test(`page=${param} shows page ${expected}`, async () => {
      await openViewer(page, url, `?src=/docs/five.pdf&page=${param}`);
      // the jump comes shortly after the document shows (a long one lands at once, so page 1
      // may never be drawn); pages out of range make none
      await page.waitForFunction((want) => !document.getElementById('busy').classList.contains('on')
        && document.getElementById('pageInput').value === String(want)
        && document.querySelector(`#pages .page[data-index="${want - 1}"]`)?.firstElementChild, expected);
      const top = await scrollSettled(page);
      const s = await live(page);
      assert.equal(s.input, String(expected));
      assert.equal(s.page, `第 ${expected} / 5 页`);
      const pageTop = await page.$eval(`#pages .page[data-index="${expected - 1}"]`, (e) => e.offsetTop);
      const maxTop = await page.$eval('#stage', (e) => e.scrollHeight - e.clientHeight);
      const want = expected === 1 ? 0 : Math.min(maxTop, pageTop - 16);
      assert.ok(Math.abs(top - want) <= 1, `scrolled to ${top}, wanted ${want}`);
    });
  }
});

test('an unsupported file leaves no tab and says why', async () => {
  const { page, url } = ctx;
  await openViewer(page, url, '?src=/docs/notes.txt');
  await page.waitForFunction(() => document.querySelector('#toasts .toast.err'));
  assert.deepEqual(await toasts(page), ['不支持的文件类型，请选择 OFD 或 PDF']);
  assert.deepEqual(await page.evaluate(() => window.__lumvo.tabs), []);
  assert.equal(await page.$eval('#busy', (e) => e.classList.contains('on')), false);
  assert.equal(await page.$eval('#empty', (e) => e.hidden), false);
});

test('a missing file shows the read failure', async () => {
  const { page, url } = ctx;
  await openViewer(page, url, '?src=/docs/gone.pdf');
  await page.waitForFunction(() => document.querySelector('#toasts .toast.err'));
  assert.deepEqual(await toasts(page), ['打开失败：读取失败：HTTP 404']);
  const recent = await page.evaluate(() => JSON.parse(localStorage.getItem('ofd-recent') || '{}').recent ?? []);
  assert.ok(!recent.includes('/docs/gone.pdf'));
});

test('a PDF title with markup characters shows them as text', async () => {
  const { page, url } = ctx;
  await openViewer(page, url, '?src=/docs/title.pdf');
  await waitDocument(page);
  assert.equal(await page.$eval('#stInfo .st-item:last-child', (e) => e.textContent), '标题：a<b> & "c"');
  assert.equal(await page.$$eval('#stInfo b, #stInfo .st-item *', (els) => els.length), 0);
});

test('the recent list keeps ten paths, newest first, without duplicates, across a reload', async () => {
  const { page, url } = ctx;
  await openViewer(page, url);
  await page.evaluate(() => localStorage.clear());
  for (let k = 0; k < 11; k++) await page.evaluate((p) => window.__lumvo.open(p), `/docs/r${k}.ofd`);
  await page.evaluate(() => window.__lumvo.open('/docs/r5.ofd')); // already open: its tab becomes active
  const expected = ['/docs/r5.ofd', '/docs/r10.ofd', '/docs/r9.ofd', '/docs/r8.ofd', '/docs/r7.ofd', '/docs/r6.ofd', '/docs/r4.ofd', '/docs/r3.ofd', '/docs/r2.ofd', '/docs/r1.ofd'];
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('ofd-recent')));
  assert.deepEqual(Object.keys(stored), ['recent', 'spread', 'theme', 'railOn', 'places']);
  assert.deepEqual(stored.recent, expected);
  await openViewer(page, url);
  const shown = await page.$$eval('#recentList .recent-item', (els) => els.map((e) => [e.dataset.tip, e.querySelector('.ri-name').textContent, e.querySelector('.ri-dir').textContent]));
  assert.deepEqual(shown, expected.map((p) => [p, p.slice(6), '/docs']));
  await page.click('#recentList .recent-item:nth-child(3)');
  await waitDocument(page);
  assert.equal(await text(page, '#docName'), 'r9.ofd');
  const after = await page.evaluate(() => JSON.parse(localStorage.getItem('ofd-recent')).recent);
  assert.deepEqual(after.slice(0, 3), ['/docs/r9.ofd', '/docs/r5.ofd', '/docs/r10.ofd']);
});

test('only documents that opened enter the recent list; failed opens push nothing out', async () => {
  const { page, url } = ctx;
  await openViewer(page, url);
  await page.evaluate(() => localStorage.clear());
  await openViewer(page, url);
  const recent = () => page.evaluate(() => JSON.parse(localStorage.getItem('ofd-recent') || '{}').recent ?? []);
  for (const p of ['/docs/r1.ofd', '/docs/r2.ofd']) await page.evaluate((path) => window.__lumvo.open(path), p);
  const failing = ['/docs/damaged.pdf', '/docs/damaged.ofd', '/docs/nothing.ofd', '/docs/notes.txt', '/docs/gone.pdf'];
  for (const p of failing) await page.evaluate((path) => window.__lumvo.open(path), p);
  assert.equal((await toasts(page)).length, failing.length);
  assert.deepEqual(await recent(), ['/docs/r2.ofd', '/docs/r1.ofd']);
  assert.deepEqual(await page.$$eval('#recentList .recent-item', (els) => els.map((e) => e.dataset.tip)), ['/docs/r2.ofd', '/docs/r1.ofd']);
  assert.deepEqual(await page.evaluate(() => window.__lumvo.tabs.map((t) => t.name)), ['r1.ofd', 'r2.ofd']);
});

test('overlapping opens run one at a time in arrival order', async () => {
  const { page, url } = ctx;
  await openViewer(page, url);
  const names = await page.evaluate(async () => {
    await Promise.all(['/docs/q1.ofd', '/docs/notes.txt', '/docs/q2.ofd', '/docs/q3.ofd'].map((p) => window.__lumvo.open(p)));
    return window.__lumvo.tabs.map((t) => [t.name, t.loaded]);
  });
  assert.deepEqual(names, [['q1.ofd', true], ['q2.ofd', true], ['q3.ofd', true]]);
  assert.equal(await text(page, '#docName'), 'q3.ofd');
  assert.equal(await page.$$eval('#pages .page', (els) => els.length), 2);
  assert.deepEqual(await toasts(page), ['不支持的文件类型，请选择 OFD 或 PDF']);
});
