// The keyboard map and Ctrl+wheel zoom through the real page: which rows act, which default
// actions are prevented, and what is left to the platform.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { corpusSkip } from '../../support/paths.mjs';
import { viewerSuite, loadViewer, openDocs, viewerState, recordKeyDefaults, waitToast, toastTexts, settleOn as settle, waitPageDrawn } from './viewer-page.mjs';
import { waitUntil } from '../../support/browser.mjs';

let ctx;
let page;
viewerSuite((c) => { ctx = c; page = c.page; }, { clipboard: true });
beforeEach(async () => { await recordKeyDefaults(page); });

const LONG = '/docs/long.pdf'; // 9 pages, each with a line of text
const current = () => viewerState(page, (s) => s.current);
const zoom = () => viewerState(page, (s) => s.zoom);
const lastKey = () => page.evaluate(() => window.__keys[window.__keys.length - 1]);
const settleOn = (i) => settle(page, i);

/** Puts a value into the page field and commits it as leaving the field does. */
const commitPageField = (value) => page.evaluate((v) => {
  const input = document.getElementById('pageInput');
  input.value = v;
  input.dispatchEvent(new Event('change'));
}, value);

test('page field: digits and Enter jump; out-of-range numbers clamp; letters put the page back', async () => {
  await openDocs(page, LONG);
  await page.click('#pageInput', { clickCount: 3 });
  await page.keyboard.type('4');
  await page.keyboard.press('Enter');
  await settleOn(3);
  const cases = [
    // [typed value, page index after]
    ['0', 0],
    ['-3', 0],
    ['99', 8],
    ['6', 5],
    ['abc', 5], // a number field holds nothing for letters: the current page comes back
    ['', 5],
  ];
  for (const [value, index] of cases) {
    await commitPageField(value);
    await settleOn(index);
  }
});

test('paging keys: single and spread view, the ends of the document', async () => {
  await openDocs(page, LONG);
  const steps = [
    // [key, page index after]
    ['PageUp', 0], // on the first page it stays
    ['ArrowRight', 1],
    ['PageDown', 2],
    ['ArrowLeft', 1],
    ['End', 8],
    ['Home', 0],
  ];
  for (const [key, index] of steps) {
    await page.keyboard.press(key);
    assert.equal((await lastKey()).prevented, false, key);
    await settleOn(index);
  }
  await page.click('#btnSpread');
  await page.keyboard.press('ArrowRight');
  await settleOn(2); // two pages at a time
  await page.keyboard.press('PageDown');
  await settleOn(4);
});

test('zoom keys and Ctrl+0', async () => {
  await openDocs(page, LONG);
  const fit = await zoom();
  const steps = [
    // [key, expected zoom from the previous one, prevented]
    ['+', (z) => z * 1.2, false],
    ['=', (z) => z * 1.2, false],
    ['-', (z) => z / 1.2, false],
    ['Control+0', () => fit, true],
  ];
  for (const [key, next, prevented] of steps) {
    const before = await zoom();
    await page.keyboard.press(key);
    assert.ok(Math.abs((await zoom()) - next(before)) < 1e-9, key);
    assert.equal((await lastKey()).prevented, prevented, key);
  }
  assert.equal(await viewerState(page, (s) => s.mode), 'fitWidth');
});

test('Ctrl+wheel zooms by 1.12 without scrolling; the plain wheel scrolls', async () => {
  await openDocs(page, LONG);
  const stage = await page.$eval('#stage', (e) => { const r = e.getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; });
  await page.mouse.move(stage.x, stage.y);
  const steps = [
    // [wheel delta, factor]
    [100, 1 / 1.12],
    [-100, 1.12],
    [0.0001, 1 / 1.12],
  ];
  await page.keyboard.down('Control');
  for (const [delta, factor] of steps) {
    const before = await zoom();
    await page.mouse.wheel(0, delta);
    await waitUntil(page, async (want) => {
      const { activeViewer } = await import('/ui/js/app/viewers.js');
      return Math.abs(activeViewer().zoom - want) < 1e-9;
    }, before * factor);
  }
  await page.keyboard.up('Control');
  assert.equal(await page.$eval('#stage', (e) => e.scrollTop), 0);
  const z = await zoom();
  await page.mouse.wheel(0, 300);
  await page.waitForFunction(() => document.getElementById('stage').scrollTop > 0);
  assert.equal(await zoom(), z);
});

test('Escape closes the settings panel even from the page field, and does nothing else', async () => {
  await openDocs(page, LONG);
  await page.click('#btnSettings');
  await page.focus('#pageInput');
  await page.keyboard.press('Escape');
  assert.equal(await page.isVisible('#settings'), false);
  assert.deepEqual(await lastKey(), { key: 'Escape', prevented: true });
  assert.equal(await page.inputValue('#pageInput'), '1');
  await page.keyboard.press('Escape'); // with the panel closed Escape is left alone
  assert.deepEqual(await lastKey(), { key: 'Escape', prevented: false });
});

test('keys typed into the page field stay in the field', async () => {
  await openDocs(page, LONG);
  await page.focus('#pageInput');
  for (const key of ['ArrowRight', 'End', '-', 'Control+0']) {
    await page.keyboard.press(key);
    assert.equal((await lastKey()).prevented, false, key);
  }
  assert.equal(await current(), 0);
});

/**
 * Presses Ctrl+key at a moment when page i is the current page and shows its text layer (pages
 * may be redrawn while the view settles, which replaces their layers): waits for that, optionally
 * selects the layer's text as a mouse selection would, and sends the key in the same turn.
 */
const ctrlKeyOnLayer = (key, i, { select = false } = {}) => page.evaluate(async ([k, index, sel]) => {
  const layerOf = (node) => (node?.nodeType === 1 ? node : node?.parentElement)?.closest('.textLayer')?.dataset.index ?? null;
  const { activeViewer } = await import('/ui/js/app/viewers.js');
  const state = activeViewer();
  let layer;
  for (let wait = 0; state.current !== index || !(layer = document.querySelector(`#pages .page[data-index="${index}"] .textLayer`)); wait++) {
    if (wait > 200) return { timedOut: true, current: state.current, layers: document.querySelectorAll('#pages .textLayer').length };
    await new Promise((r) => setTimeout(r, 50));
  }
  if (sel) {
    const range = document.createRange();
    range.selectNodeContents(layer);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
  }
  const picked = getSelection().toString();
  const ev = new KeyboardEvent('keydown', { key: k, ctrlKey: true, bubbles: true, cancelable: true });
  document.body.dispatchEvent(ev);
  const s = getSelection();
  return { prevented: ev.defaultPrevented, picked, text: s.toString(), anchor: layerOf(s.anchorNode), focus: layerOf(s.focusNode) };
}, [key, i, select]);

/**
 * Selects what `pick` (run in the page, given page 1's first text node) returns as
 * [node, start, end]; nothing when it returns null.
 */
const selectIn = (pick) => page.evaluate((src) => {
  const text = document.querySelector('#pages .page[data-index="0"] .textLayer span').firstChild;
  const picked = (0, eval)(src)(text);
  getSelection().removeAllRanges();
  if (!picked) return;
  const [node, start, end] = picked;
  const range = document.createRange();
  range.setStart(node, start);
  range.setEnd(node, end);
  getSelection().addRange(range);
}, pick.toString());

test('Ctrl+C copies page text only when it is selected inside the pages, and never empties the clipboard', async () => {
  await openDocs(page, LONG);
  await waitPageDrawn(page, 0);
  const clipboard = () => page.evaluate(() => navigator.clipboard.readText());
  const cases = [
    // [what is selected, whether the viewer takes the key]
    ['nothing', () => null, true],
    ['a caret in the page text', (t) => [t, 2, 2], true],
    ['the space between two words', (t) => [t, t.data.indexOf(' '), t.data.indexOf(' ') + 1], true],
    ['the name in the toolbar, which cannot be selected', () => [document.getElementById('docName').firstChild, 0, 3], true],
    ['selectable text outside the pages: the platform copies it', () => {
      const note = Object.assign(document.createElement('p'), { textContent: 'note', style: 'user-select:text;-webkit-user-select:text' });
      document.body.append(note);
      return [note.firstChild, 0, 4];
    }, false],
  ];
  for (const [what, pick, taken] of cases) {
    await page.evaluate(() => navigator.clipboard.writeText('before'));
    await selectIn(pick);
    await page.keyboard.press('Control+c');
    if (taken) assert.equal(await clipboard(), 'before', what);
    assert.equal((await lastKey()).prevented, taken, what);
  }
  await waitToast(page, '先选中要复制的文字（PDF 可直接划选）');

  const r = await ctrlKeyOnLayer('c', 0, { select: true });
  assert.equal(r.prevented, true);
  const n = r.picked.replace(/\s/g, '').length;
  await waitToast(page, `已复制选中内容（${n} 字）`);
  assert.equal(await clipboard(), r.picked);
});

test('Ctrl+A selects the current page text layer, and only that page', async () => {
  await openDocs(page, LONG);
  await waitPageDrawn(page, 0);
  await page.keyboard.press('ArrowRight');
  await settleOn(1);
  const r = await ctrlKeyOnLayer('a', 1);
  assert.equal(r.prevented, true);
  assert.deepEqual([r.anchor, r.focus], ['1', '1']);
  assert.match(r.text, /Long page 2/);
  assert.doesNotMatch(r.text, /Long page [13]/);
});

test('Ctrl+A on a page without a text layer is left to the platform; an OFD page has one', { skip: corpusSkip('ofd') }, async () => {
  await recordKeyDefaults(page);
  await openDocs(page, '/docs/scan.pdf');
  await page.waitForSelector('#pages .page[data-index="0"] > *', { state: 'attached' });
  await page.keyboard.press('Control+a');
  assert.equal((await lastKey()).prevented, false);

  await loadViewer(page, ctx.url);
  await recordKeyDefaults(page);
  await openDocs(page, '/corpus/ofd/helloworld.ofd');
  await page.waitForSelector('#pages .page[data-index="0"] .textLayer', { state: 'attached' });
  await page.keyboard.press('Control+a');
  assert.equal((await lastKey()).prevented, true);
  assert.equal(await page.evaluate(() => window.getSelection().toString().trim()), '你好呀，OFD Reader&Writer！');
});

test('tab and open shortcuts are taken from the platform', async () => {
  await openDocs(page, LONG);
  for (const key of ['Control+o', 'Control+t', 'Control+w']) {
    await page.keyboard.press(key);
    assert.equal((await lastKey()).prevented, true, key);
  }
  assert.equal(await page.textContent('#docName'), '未打开文件'); // Ctrl+W closed the tab
  assert.deepEqual(await toastTexts(page), []);
});
