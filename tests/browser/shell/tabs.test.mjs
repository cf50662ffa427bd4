// Document tabs through the real page: closing, failed opens, duplicates, cycling, the empty
// view after the last tab, and switching without re-rendering.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { corpusSkip } from '../../support/paths.mjs';
import {
  viewerSuite, openDocs, viewerState, tabNames, activeName, waitToast, toastTexts,
} from './viewer-page.mjs';

let page;
viewerSuite((c) => { page = c.page; });

const A = '/docs/a.pdf';
const B = '/docs/b.pdf';
const C = '/docs/c.pdf';

test('closing tabs: the right neighbour of a middle tab, the new last after the last, others untouched', async () => {
  await openDocs(page, A, B, C);
  await page.click('#tabList .tab:nth-child(2)');
  assert.equal(await activeName(page), 'b.pdf');

  const cases = [
    // [tab to close (strip position, 1-based), strip after, active after]
    [2, ['a.pdf', 'c.pdf'], 'c.pdf'], // the active middle tab: its right neighbour
    [2, ['a.pdf'], 'a.pdf'], // the active last tab: the new last one
  ];
  for (const [pos, strip, active] of cases) {
    await page.click(`#tabList .tab:nth-child(${pos}) .tab-close`);
    assert.deepEqual(await tabNames(page), strip);
    assert.equal(await activeName(page), active);
    assert.equal(await page.textContent('#docName'), active);
  }

  await openDocs(page, B);
  await page.click('#tabList .tab:nth-child(1) .tab-close'); // an inactive tab
  assert.deepEqual(await tabNames(page), ['b.pdf']);
  assert.equal(await activeName(page), 'b.pdf');
});

test('a middle click closes an inactive tab without activating it', async () => {
  await openDocs(page, A, B, C);
  await page.click('#tabList .tab:nth-child(1)', { button: 'middle' });
  assert.deepEqual(await tabNames(page), ['b.pdf', 'c.pdf']);
  assert.equal(await activeName(page), 'c.pdf');
});

test('a failed open leaves no tab and the previous tab active with its content', async () => {
  await openDocs(page, A, B, C);
  await page.click('#tabList .tab:nth-child(1)');
  await page.waitForFunction(() => document.querySelector('#pages .page canvas'));
  const cases = [
    ['/docs/broken.pdf', /^打开失败：/],
    ['/docs/notes.bin', /^不支持的文件类型，请选择 OFD 或 PDF$/],
    ['/docs/missing.pdf', /^打开失败：读取失败：HTTP 404$/],
  ];
  for (const [path, message] of cases) {
    await openDocs(page, path);
    const texts = await toastTexts(page);
    assert.ok(texts.some((t) => message.test(t)), `${path}: ${texts.join(' | ')}`);
    assert.deepEqual(await tabNames(page), ['a.pdf', 'b.pdf', 'c.pdf'], path);
    assert.equal(await activeName(page), 'a.pdf', path);
    assert.equal(await page.textContent('#docName'), 'a.pdf');
    assert.equal(await page.$$eval('#pages .page', (els) => els.length), 3);
    assert.equal(await page.isVisible('#busy.on'), false);
  }
});

test('a failed first open leaves the empty card and no strip', async () => {
  await openDocs(page, '/docs/broken.pdf');
  assert.equal(await page.isVisible('#tabs'), false);
  assert.equal(await page.isVisible('#empty'), true);
  assert.equal(await viewerState(page, (s) => s.tabs.length), 0);
});

test('opening a path that is already open switches to its tab', async () => {
  await openDocs(page, A, B, A);
  assert.deepEqual(await tabNames(page), ['a.pdf', 'b.pdf']);
  assert.equal(await activeName(page), 'a.pdf');
  assert.equal(await page.isVisible('#busy.on'), false);
  assert.equal(await viewerState(page, (s) => s.recent[0]), A);
  await openDocs(page, A); // already active: nothing changes
  assert.deepEqual(await tabNames(page), ['a.pdf', 'b.pdf']);
});

test('Ctrl+Tab and Ctrl+Shift+Tab cycle and wrap at both ends', async () => {
  await openDocs(page, A, B, C);
  const steps = [
    ['Control+Tab', 'a.pdf'], // from the last to the first
    ['Control+Shift+Tab', 'c.pdf'], // from the first to the last
    ['Control+Shift+Tab', 'b.pdf'],
    ['Control+Tab', 'c.pdf'],
  ];
  for (const [keys, active] of steps) {
    await page.keyboard.press(keys);
    assert.equal(await activeName(page), active, keys);
  }
});

test('Ctrl+Shift+Tab as WebKitGTK reports it goes back one tab', async () => {
  await openDocs(page, A, B, C);
  const presses = [
    // [key, shift flag, active tab after]: X names Shift+Tab by its own keysym
    ['ISO_Left_Tab', true, 'b.pdf'],
    ['ISO_Left_Tab', false, 'a.pdf'],
    ['Tab', true, 'c.pdf'],
  ];
  for (const [key, shiftKey, active] of presses) {
    const prevented = await page.evaluate(([k, shift]) => {
      const e = new KeyboardEvent('keydown', { key: k, code: 'Tab', ctrlKey: true, shiftKey: shift, bubbles: true, cancelable: true });
      return !document.body.dispatchEvent(e);
    }, [key, shiftKey]);
    assert.equal(await activeName(page), active, `${key} shift=${shiftKey}`);
    assert.equal(prevented, true, key);
  }
});

/** The page field and the count beside it. */
const pageField = () => page.evaluate(() => ({
  value: document.getElementById('pageInput').value,
  disabled: document.getElementById('pageInput').disabled,
  total: document.getElementById('pageTotal').textContent,
}));
const NO_PAGE_FIELD = { value: '', disabled: true, total: '' };

test('closing the last tab returns to the empty card and keeps the spread setting', async () => {
  assert.deepEqual(await pageField(), NO_PAGE_FIELD, 'before any document');
  await openDocs(page, A);
  assert.deepEqual(await pageField(), { value: '1', disabled: false, total: '/ 3' });
  await page.click('#btnSpread');
  await page.keyboard.press('Control+w');
  const view = await page.evaluate(() => ({
    empty: !document.getElementById('empty').hidden,
    viewer: document.getElementById('viewer').classList.contains('on'),
    name: document.getElementById('docName').textContent,
    title: document.getElementById('docName').hasAttribute('data-tip'),
    info: document.getElementById('stInfo').textContent,
    zoomDisabled: document.getElementById('btnZoomIn').disabled,
    railOn: document.getElementById('rail').classList.contains('on'),
    strip: getComputedStyle(document.getElementById('tabs')).display,
    pages: document.querySelectorAll('#pages > *').length,
  }));
  assert.deepEqual(view, {
    empty: true, viewer: false, name: '未打开文件', title: false, info: '就绪',
    zoomDisabled: true, railOn: false, strip: 'none', pages: 0,
  });
  assert.deepEqual(await pageField(), NO_PAGE_FIELD, 'after the last tab closed');
  assert.equal(await viewerState(page, (s) => s.spread), true);
  await openDocs(page, B); // a new tab takes over the spread setting
  assert.equal(await page.textContent('#stMode'), '双页');
});

test('switching and closing are refused while the busy pill shows', async () => {
  await openDocs(page, A, B);
  await page.evaluate(async () => { window.__busy = (await import('/ui/js/app/busy.js')).beginBusy('正在读取文件…'); });
  await page.click('#tabList .tab:nth-child(1)');
  await waitToast(page, '正在加载文档，稍候再切换');
  await page.click('#tabList .tab:nth-child(1) .tab-close');
  await waitToast(page, '正在加载文档，稍候再关闭');
  assert.deepEqual(await tabNames(page), ['a.pdf', 'b.pdf']);
  assert.equal(await activeName(page), 'b.pdf');
  await page.evaluate(() => window.__busy.end());
});

test('a tab comes back with the very page nodes it left, without re-rendering', async () => {
  await openDocs(page, A);
  await page.waitForFunction(() => document.querySelector('#pages .page[data-index="0"] canvas'));
  await page.evaluate(() => { document.querySelector('#pages .page[data-index="0"] canvas').dataset.mark = 'kept'; });
  await page.evaluate(() => { document.getElementById('stage').scrollTop = 300; });
  await openDocs(page, B);
  await page.click('#tabList .tab:nth-child(1)');
  const back = await page.evaluate(() => ({
    mark: document.querySelector('#pages .page[data-index="0"] canvas')?.dataset.mark,
    scroll: document.getElementById('stage').scrollTop,
    thumbs: document.querySelectorAll('#railList .thumb').length,
  }));
  assert.equal(back.mark, 'kept');
  assert.ok(Math.abs(back.scroll - 300) <= 1, `scroll ${back.scroll}`);
  assert.equal(back.thumbs, 3);
});

test('closing a PDF tab destroys its document, switching does not', async () => {
  await openDocs(page, A, B);
  await page.evaluate(async () => {
    const { state } = await import('/ui/js/app/state.js');
    window.__destroyed = [];
    for (const t of state.tabs) {
      const engine = t.viewer.engine;
      const destroy = engine.destroy.bind(engine);
      engine.destroy = () => { window.__destroyed.push(t.id); return destroy(); };
    }
  });
  await page.click('#tabList .tab:nth-child(1)');
  assert.deepEqual(await page.evaluate(() => window.__destroyed), []);
  await page.click('#tabList .tab:nth-child(2) .tab-close');
  await page.click('#tabList .tab:nth-child(1) .tab-close');
  assert.deepEqual(await page.evaluate(() => window.__destroyed), [2, 1]);
});

test('switching away while pages render and back leaves no page blank', { skip: corpusSkip('pdf') }, async () => {
  await openDocs(page, '/corpus/pdf/tracemonkey.pdf', '/corpus/pdf/rotated.pdf');
  // tracemonkey's renders may still be queued; leave it at once, come back at once
  await page.click('#tabList .tab:nth-child(1)');
  await page.evaluate(() => { document.getElementById('stage').scrollTop = 2600; });
  await page.click('#tabList .tab:nth-child(2)');
  await page.click('#tabList .tab:nth-child(1)');
  await page.waitForFunction(() => {
    const stage = document.getElementById('stage').getBoundingClientRect();
    const visible = [...document.querySelectorAll('#pages .page')].filter((p) => {
      const r = p.getBoundingClientRect();
      return r.bottom > stage.top && r.top < stage.bottom;
    });
    return visible.length > 0 && visible.every((p) => p.querySelector('canvas.pdf-canvas'));
  });
  await page.click('#tabList .tab:nth-child(2)');
  await page.waitForFunction(() => document.querySelector('#pages .page[data-index="0"] canvas.pdf-canvas'));
});

test('with the outline panel open, each tab shows its own outline', async () => {
  await openDocs(page, '/docs/long.pdf', A); // neither has bookmarks: a grid of its pages
  await page.click('#btnOutline');
  const gridSize = () => page.waitForFunction(() => document.querySelectorAll('#outlineTree .ol-pgbtn').length || null).then((h) => h.jsonValue());
  assert.equal(await gridSize(), 3);
  await page.click('#tabList .tab:nth-child(1)'); // its outline was never built
  assert.equal(await gridSize(), 9);
  await page.click('#tabList .tab:nth-child(2)');
  assert.equal(await gridSize(), 3);
});

test('three documents opened at once: the active tab\'s first page is drawn before any thumbnail', async () => {
  await page.evaluate(async (paths) => {
    const { bus } = await import('/ui/js/app/event-bus.js');
    window.__drawn = [];
    bus.on('pagerendered', ({ viewer, index }) => window.__drawn.push(`page ${viewer.name} ${index}`));
    bus.on('thumbnailrendered', ({ viewer, index }) => window.__drawn.push(`thumb ${viewer.name} ${index}`));
    for (const p of paths) window.__lumvo.open(p);
  }, [A, B, C]);
  await page.waitForFunction(() => window.__drawn.some((d) => d.startsWith('thumb c.pdf')));
  assert.equal(await activeName(page), 'c.pdf');
  const drawn = await page.evaluate(() => window.__drawn);
  const firstThumb = drawn.findIndex((d) => d.startsWith('thumb'));
  assert.ok(drawn.indexOf('page c.pdf 0') >= 0 && drawn.indexOf('page c.pdf 0') < firstThumb, `order: ${drawn.join(', ')}`);
  assert.ok(!drawn.some((d) => /^thumb [ab]\.pdf/.test(d)), 'no thumbnail of a tab that was left');
});
