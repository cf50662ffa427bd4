// The OFD text layer in the viewer (no host): a mouse selection copies what it crosses,
// Ctrl+A and "copy this page's text" give the page in reading order.
import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser } from '../support/browser.mjs';
import { corpus } from '../support/paths.mjs';
import { ofdFixture, pageXml } from '../support/ofd-fixture.mjs';
import { loadViewer, openDocs, waitToast } from './shell/viewer-page.mjs';

const code = (x, y, text, extra = '') => `<ofd:TextCode X="${x}" Y="${y}" ${extra}>${text}</ofd:TextCode>`;
const text = (id, boundary, inner, attrs = '') => `<ofd:TextObject ID="${id}" Boundary="${boundary}" Size="5" ${attrs}>${inner}</ofd:TextObject>`;

/**
 * A page painted out of reading order: the second line first, a line's right part before
 * its left part, a number split over two objects, and a column of vertical text at the right.
 */
function shuffledPage() {
  return ofdFixture({
    pages: [pageXml([
      text(1, '20 40 100 10', code(0, 5, '第二行文字')),
      text(2, '90 20 60 10', code(0, 5, '右边', 'DeltaX="5"')),
      text(3, '20 20 60 10', code(0, 5, '左边', 'DeltaX="5"')),
      text(4, '20 60 30 10', code(0, 5, '合计123', 'DeltaX="g 4 5"')),
      text(5, '45 60 30 10', code(0, 5, '45', 'DeltaX="5"')),
      text(6, '180 20 10 60', code(0, 5, '竖排', 'DeltaY="6"'), 'CharDirection="1"'),
    ].join(''))],
  });
}
// the column beside the first line is read with that line's band, before the lines below it
const READING = '左边 右边\n竖排\n第二行文字\n合计12345';

let ctx;
before(async () => {
  ctx = await openBrowser({ mounts: { '/docs/shuffled.ofd': { body: shuffledPage(), type: 'application/octet-stream' } } });
  await ctx.browser.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: ctx.server.url });
});
after(async () => { await ctx?.close(); });
beforeEach(async () => { await loadViewer(ctx.page, ctx.url); });

/** Waits until OFD page i has its text layer. */
const waitTextLayer = (page, i) => page.waitForSelector(`#pages .page[data-index="${i}"] .ofd-text-layer`, { state: 'attached', timeout: 20000 });
const clipboard = (page) => page.evaluate(() => navigator.clipboard.readText());

test('a whole OFD page copies in reading order, by the copy button and by Ctrl+A, Ctrl+C', async () => {
  const { page } = ctx;
  await openDocs(page, '/docs/shuffled.ofd');
  await waitTextLayer(page, 0);
  await page.click('#btnCopy');
  await page.waitForFunction(() => window.__toastLog.some((t) => t.startsWith('已复制') || t.startsWith('复制失败')));
  assert.deepEqual([await clipboard(page), await page.evaluate(() => window.__toastLog)], [READING, [`已复制第 1 页文字（${READING.length} 字）`]]);

  await page.evaluate(() => navigator.clipboard.writeText(''));
  await page.mouse.click(600, 500);
  await page.keyboard.press('Control+a');
  assert.equal(await page.evaluate(() => window.getSelection().toString()), READING);
  await page.keyboard.press('Control+c');
  await waitToast(page, `已复制选中内容（${READING.replace(/\s/g, '').length} 字）`);
  assert.equal(await clipboard(page), READING);
});

const invoiceSkip = corpus('ofd') ? false : 'corpus OFD folder absent';

/** Lines of the sample invoice that its copied text holds one after another. */
const INVOICE_RUNS = [
  ['重庆增值税电子普通发票', '发票代码：050001700111', '发票号码：99999951', '开票日期：2020年10月10日'],
  ['购买方', '名称：科游迈利有限公司', '纳税人识别号：9150010807MGZHI002', '地址、电话：北京海淀区西钓鱼台嘉园北门13392342520',
    '开户行及账号：北京农商行32445333322211', '密码区',
    '00664<120+*+2-984159/29<+>17+8*-62/3/73869<1*43--427<530612-9<1/027<171476/*041+935+583+8<6+4/+5<-01032919663911',
    '项目名称 规格型号 单位 数量 单价 金额 税率 税额'],
  ['销售方', '名称：杭州融易算企业管理咨询有限公司', '纳税人识别号：91500106MA2CE71F65', '地址、电话：北京市海淀区颐和园西路一亩园11号',
    '开户行及账号：建设银行625555888900998711', '备注', '收款人：张一诺 复核：张嘉诺 开票人：任盈盈'],
];

/** Whether the text's lines hold each run of lines in a row, the runs in order. */
function holdsRuns(text, runs) {
  const lines = text.split('\n');
  let from = 0;
  for (const want of runs) {
    const at = lines.indexOf(want[0], from);
    if (at < 0 || lines.slice(at, at + want.length).join('\n') !== want.join('\n')) return false;
    from = at + want.length;
  }
  return true;
}

test('the sample invoice copies a label with its value, one to a line, by the copy button and by Ctrl+A', { skip: invoiceSkip }, async () => {
  const { page } = ctx;
  await openDocs(page, '/corpus/ofd/发票示例.ofd');
  await waitTextLayer(page, 0);
  await page.click('#btnCopy');
  await page.waitForFunction(() => window.__toastLog.some((t) => t.startsWith('已复制') || t.startsWith('复制失败')));
  const copied = await clipboard(page);
  assert.ok(holdsRuns(copied, INVOICE_RUNS), copied);
  await page.mouse.click(600, 500);
  await page.keyboard.press('Control+a');
  assert.equal(await page.evaluate(() => window.getSelection().toString()), copied);
});

test('a mouse selection across the sample invoice\'s buyer copies its name', { skip: invoiceSkip }, async () => {
  const { page } = ctx;
  await openDocs(page, '/corpus/ofd/发票示例.ofd');
  await waitTextLayer(page, 0);
  const [from, to] = await page.evaluate(() => {
    const spans = [...document.querySelectorAll('#pages .page[data-index="0"] .ofd-text-layer span')];
    const at = spans.findIndex((s, k) => s.textContent === '科' && spans[k + 7]?.textContent.startsWith('司'));
    const box = (s) => s.getBoundingClientRect();
    const [a, b] = [box(spans[at]), box(spans[at + 7])];
    return [[a.left + 1, a.top + a.height / 2], [b.right - 1, b.top + b.height / 2]];
  });
  await page.mouse.move(...from);
  await page.mouse.down();
  await page.mouse.move(...to, { steps: 8 });
  await page.mouse.up();
  assert.equal(await page.evaluate(() => window.getSelection().toString()), '科游迈利有限公司');
  await page.keyboard.press('Control+c');
  await waitToast(page, '已复制选中内容（8 字）');
  assert.equal(await clipboard(page), '科游迈利有限公司');
  // The drawing under the layer takes no part in the selection.
  assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('#pages .page[data-index="0"] > svg')).userSelect), 'none');
});

test('the text layer follows the view: turned page, zoom', async () => {
  const { page } = ctx;
  await openDocs(page, '/docs/shuffled.ofd');
  await waitTextLayer(page, 0);
  const centreOf = (str) => page.evaluate((s) => {
    const ph = document.querySelector('#pages .page[data-index="0"]').getBoundingClientRect();
    const span = [...document.querySelectorAll('#pages .page[data-index="0"] .ofd-text-layer span')].find((x) => x.textContent.startsWith(s));
    const r = span.getBoundingClientRect();
    return [(r.left + r.width / 2 - ph.left) / ph.width, (r.top + r.height / 2 - ph.top) / ph.height];
  }, str);
  const near = ([x, y], [wx, wy]) => Math.abs(x - wx) < 0.01 && Math.abs(y - wy) < 0.01;
  // 左 at X 20..25 mm, baseline 25 mm of a 210 × 297 page
  const left = [22.5 / 210, 23 / 297];
  assert.ok(near(await centreOf('左'), left), String(await centreOf('左')));
  const width = () => page.$eval('#pages .page[data-index="0"]', (e) => e.getBoundingClientRect().width);
  const before = await width();
  await page.click('#btnZoomIn');
  await page.waitForFunction((w) => document.querySelector('#pages .page[data-index="0"]').getBoundingClientRect().width > w * 1.1, before);
  assert.ok(near(await centreOf('左'), left), `zoomed: ${await centreOf('左')}`);
  await page.evaluate(() => window.__lumvo.rotate.page(0));
  await page.waitForFunction(() => document.querySelector('#pages .page[data-index="0"] svg')?.getAttribute('data-rotation') === '90'
    && document.querySelector('#pages .page[data-index="0"] .ofd-text-layer'));
  // turned clockwise: x' = (297 − y) / 297, y' = x / 210
  assert.ok(near(await centreOf('左'), [(297 - 23) / 297, 22.5 / 210]), `turned: ${await centreOf('左')}`);
});
