// Pointer input through the real page: dropping files, the context menu, the drop-down menus,
// copying the current page and the quick tooltips.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { corpusSkip } from '../../support/paths.mjs';
import { viewerSuite, loadViewer, openDocs, viewerState, waitToast, toastTexts, tabNames, waitPageDrawn } from './viewer-page.mjs';

let ctx;
let page;
viewerSuite((c) => { ctx = c; page = c.page; }, { clipboard: true });

/** Fires a drag event carrying files (name → bytes URL or text), and a URI list when given, at an element. */
const fireDrag = (type, selector, files = [], uriList = '') => page.evaluate(async ([t, sel, list, uris]) => {
  const dt = new DataTransfer();
  if (uris) dt.setData('text/uri-list', uris);
  for (const [name, src] of list) {
    const body = src.startsWith('/') ? await (await fetch(src)).arrayBuffer() : src;
    dt.items.add(new File([body], name));
  }
  const ev = new DragEvent(t, { bubbles: true, cancelable: true, dataTransfer: dt });
  document.querySelector(sel).dispatchEvent(ev);
  return ev.defaultPrevented;
}, [type, selector, files, uriList]);

const hintOn = () => page.$eval('#dropHint', (e) => e.classList.contains('on'));

test('the drop hint follows drags over the toolbar and the stage and out again', async () => {
  const steps = [
    // [event, element, hint shown after, default prevented]
    ['dragenter', '#bar', true, true],
    ['dragenter', '#stage', true, true],
    ['dragleave', '#bar', true, true],
    ['dragover', '#stage', true, true],
    ['dragleave', '#stage', false, true],
    ['dragleave', '#stage', false, true], // never below zero: one enter shows it again
    ['dragenter', '#stage', true, true],
  ];
  for (const [type, sel, shown, prevented] of steps) {
    assert.equal(await fireDrag(type, sel), prevented, `${type} ${sel}`);
    assert.equal(await hintOn(), shown, `${type} ${sel}`);
  }
});

test('dropping files: other types are refused by name, documents open in a tab', async () => {
  await fireDrag('dragenter', '#stage');
  assert.equal(await fireDrag('drop', '#stage', [['a.docx', 'hello']]), true);
  assert.equal(await hintOn(), false);
  await waitToast(page, '只能打开 OFD 或 PDF：a.docx');
  assert.equal(await viewerState(page, (s) => s.tabs.length), 0);

  await fireDrag('drop', '#stage', []); // no file: nothing happens
  await fireDrag('drop', '#bar', [['Report.PDF', '/docs/a.pdf'], ['b.docx', 'x']]); // the first file counts
  await page.waitForFunction(() => document.getElementById('docName').textContent === 'Report.PDF');
  assert.deepEqual(await tabNames(page), ['Report.PDF']);
  assert.deepEqual((await toastTexts(page)).filter((t) => t.startsWith('只能')), ['只能打开 OFD 或 PDF：a.docx']);
});

test('a dropped file with its path in the URI list is matched against open tabs and enters the recent list', async () => {
  await openDocs(page, '/docs/a.pdf');
  // the path of a file dropped from a file manager, percent-encoded UTF-8
  const dropped = '/docs/b.pdf';
  await fireDrag('drop', '#stage', [['b.pdf', dropped]], `# from a file manager\r\nfile://${encodeURI(dropped)}\r\n`);
  await page.waitForFunction(() => document.getElementById('docName').textContent === 'b.pdf');
  assert.equal(await viewerState(page, (s) => s.filePath), dropped);
  assert.equal(await viewerState(page, (s) => s.recent[0]), dropped);

  const steps = [
    // [file dropped, its URI, tabs after, active after]
    [['a.pdf', '/docs/a.pdf'], 'file:///docs/a.pdf', ['a.pdf', 'b.pdf'], 'a.pdf'], // already open: its tab
    [['b.pdf', '/docs/b.pdf'], 'file://localhost/docs/b.pdf', ['a.pdf', 'b.pdf'], 'b.pdf'],
  ];
  for (const [file, uri, tabs, active] of steps) {
    await fireDrag('drop', '#stage', [file], `${uri}\r\n`);
    await page.waitForFunction((name) => document.querySelector('#tabList .tab.active .tab-name')?.textContent === name, active);
    await page.waitForFunction(() => !document.getElementById('busy').classList.contains('on'));
    assert.deepEqual(await tabNames(page), tabs, uri);
  }
});

const menuLabels = () => page.$$eval('#ctxMenu > *', (els) => els.map((e) => (e.classList.contains('ctx-sep') ? '—' : e.textContent)));

test('the context menu stays 8 px inside the window and lists reset only after a rotation', async () => {
  await openDocs(page, '/docs/long.pdf');
  const stage = await page.$eval('#stage', (e) => e.getBoundingClientRect().toJSON());
  await page.mouse.click(stage.right - 3, stage.bottom - 3, { button: 'right' });
  const placed = await page.$eval('#ctxMenu', async (m) => {
    await Promise.all(m.getAnimations().map((a) => a.finished)); // it drops in by 3 px
    const r = m.getBoundingClientRect();
    return { right: innerWidth - (r.left + r.width), bottom: innerHeight - (r.top + r.height) };
  });
  assert.ok(Math.abs(placed.right - 8) < 0.6 && Math.abs(placed.bottom - 8) < 0.6, JSON.stringify(placed));
  assert.deepEqual(await menuLabels(), [
    '复制本页全部文字', '打印…', '—', '放大', '缩小', '适应宽度', '适应整页', '—', '旋转本页 90°', '旋转全部页 90°', '—', '文档属性…',
  ]);

  await page.click('#ctxMenu .ctx-item:has-text("旋转本页 90°")');
  assert.equal(await page.$('#ctxMenu'), null); // an item closes the menu
  assert.equal(await page.evaluate(() => window.__lumvo.rotate.get(0)), 90);
  await page.mouse.click(400, 400, { button: 'right' });
  assert.equal((await menuLabels()).at(-3), '复位旋转');
  await page.click('#ctxMenu .ctx-item:has-text("复位旋转")');
  assert.equal(await page.evaluate(() => window.__lumvo.rotate.get(0)), 0);

  await page.mouse.click(400, 400, { button: 'right' });
  await page.mouse.down({ button: 'left' }); // a press anywhere else closes it
  await page.mouse.up({ button: 'left' });
  assert.equal(await page.$('#ctxMenu'), null);
});

test('the context menu offers the selection first, counting characters without white space', async () => {
  await openDocs(page, '/docs/long.pdf');
  await waitPageDrawn(page, 0);
  // select the first page's text and open the menu in one turn: pages may still be redrawn
  const text = await page.evaluate(async () => {
    let layer;
    for (let wait = 0; !(layer = document.querySelector('#pages .page[data-index="0"] .textLayer')); wait++) {
      if (wait > 200) return '';
      await new Promise((r) => setTimeout(r, 50));
    }
    const range = document.createRange();
    range.selectNodeContents(layer);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    const r = layer.parentElement.getBoundingClientRect();
    document.getElementById('stage').dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: r.left + 40, clientY: r.top + 40 }));
    return getSelection().toString();
  });
  assert.ok(text, 'the first page shows its text layer');
  const n = text.replace(/\s/g, '').length;
  assert.equal((await menuLabels())[0], `复制选中内容（${n} 字）`);
  await page.click('#ctxMenu .ctx-item >> nth=0');
  await waitToast(page, `已复制选中内容（${n} 字）`);
});

test('no context menu of ours without a document', async () => {
  const prevented = await page.evaluate(() => {
    const ev = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 300, clientY: 300 });
    document.getElementById('stage').dispatchEvent(ev);
    return ev.defaultPrevented;
  });
  assert.equal(prevented, false);
  assert.equal(await page.$('#ctxMenu'), null);
});

test('copying the current page: PDF text, a page without text, an OFD', { skip: corpusSkip('ofd') }, async () => {
  const copied = async (pattern) => {
    await page.click('#btnCopy');
    await page.waitForFunction(() => navigator.clipboard.readText().then((t) => t.length > 0));
    const want = await page.evaluate(() => navigator.clipboard.readText());
    assert.match(want, pattern);
    await waitToast(page, `已复制第 1 页文字（${want.length} 字）`);
    await page.evaluate(() => navigator.clipboard.writeText(''));
  };
  await openDocs(page, '/docs/long.pdf');
  await copied(/Long page 1/);
  await openDocs(page, '/docs/scan.pdf');
  await page.click('#btnCopy');
  await waitToast(page, '复制失败：本页没有可提取的文字（可能是扫描件）');
  assert.equal(await page.isVisible('#busy.on'), false);
  await openDocs(page, '/corpus/ofd/helloworld.ofd');
  await copied(/^你好呀，OFD Reader&Writer！$/);
  assert.equal(await page.isVisible('#busy.on'), false);
});

test('menus: each button toggles its own, items act, rotating needs a document', async () => {
  await page.click('#btnRotate', { force: true });
  await waitToast(page, '先打开文件再旋转');
  assert.equal(await page.isVisible('#rotateMenu'), false);

  await openDocs(page, '/docs/long.pdf');
  const open = () => page.evaluate(() => ['rotateMenu', 'exportMenu'].map((id) => document.getElementById(id).classList.contains('on')));
  await page.click('#btnRotate');
  assert.deepEqual(await open(), [true, false]);
  await page.click('#btnExport');
  assert.deepEqual(await open(), [true, true]); // the other menu stays as it was
  await page.click('#btnExport');
  assert.deepEqual(await open(), [true, false]);
  await page.click('#rotateMenu', { position: { x: 3, y: 3 } }); // inside, not on an item
  assert.deepEqual(await open(), [true, false]);
  await page.click('#rotateMenu [data-act="all"]');
  assert.deepEqual(await open(), [false, false]);
  assert.deepEqual(await page.evaluate(() => window.__lumvo.rotate.all()), Array(9).fill(90));
  await page.click('#btnRotate');
  await page.click('#stage', { position: { x: 50, y: 50 } }); // a click elsewhere closes it
  assert.deepEqual(await open(), [false, false]);
});

test('tooltips: below the button, above it near the bottom edge, none on a disabled button', async () => {
  await page.clock.install();
  await loadViewer(page, ctx.url);
  // time stands still from here but for runFor: a slow machine must not show the tip early
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
  const tipState = () => page.evaluate(() => ({ on: window.__lumvo_tip.on, text: window.__lumvo_tip.text, id: window.__lumvo_tip.el?.id ?? null }));

  await page.hover('#btnZoomIn', { force: true }); // disabled without a document
  await page.clock.runFor(1000);
  assert.equal((await tipState()).on, false);

  await page.hover('#btnSettings');
  await page.clock.runFor(500);
  assert.equal((await tipState()).on, false); // not yet: it waits 620 ms
  await page.clock.runFor(200);
  assert.deepEqual(await tipState(), { on: true, text: '设置', id: 'btnSettings' });
  // placed from the layout box (the tip itself slides in by 2 px)
  const tipBox = () => {
    const tip = document.querySelector('.tip');
    return { top: parseFloat(tip.style.top), left: parseFloat(tip.style.left), w: tip.offsetWidth, h: tip.offsetHeight };
  };
  const below = await page.evaluate(`(() => {
    const b = document.getElementById('btnSettings').getBoundingClientRect();
    const t = (${tipBox})();
    return { top: t.top, want: Math.round(b.bottom + 8), right: innerWidth - t.left - t.w };
  })()`);
  assert.equal(below.top, below.want);
  assert.ok(below.right >= 8, `right margin ${below.right}`);

  await page.keyboard.press('Shift'); // any key hides it
  assert.equal((await tipState()).on, false);

  await page.mouse.move(5, 400);
  await page.evaluate(() => Object.assign(document.getElementById('btnCopy').style, { position: 'fixed', left: '300px', bottom: '2px' }));
  await page.evaluate(() => document.getElementById('btnCopy').removeAttribute('disabled'));
  await page.hover('#btnCopy');
  await page.clock.runFor(700);
  const above = await page.evaluate(`(() => {
    const b = document.getElementById('btnCopy').getBoundingClientRect();
    const t = (${tipBox})();
    return { on: window.__lumvo_tip.on, top: t.top, want: Math.round(b.top - t.h - 8) };
  })()`);
  assert.equal(above.on, true);
  assert.equal(above.top, above.want);
});

test('one tooltip: no element keeps a title for the web view to show natively; the page tip shows the text', async () => {
  await page.clock.install();
  await loadViewer(page, ctx.url);
  await openDocs(page, '/docs/a.pdf', '/docs/b.pdf');
  await page.click('#btnOutline');
  await page.waitForSelector('#outlineTree .ol-pgbtn');
  // text set later by code, as a new button in the toolbar would carry it
  await page.evaluate(() => {
    const b = document.createElement('button');
    b.id = 'lateButton';
    b.title = '稍后加入';
    document.getElementById('bar').append(b);
    document.getElementById('btnSettings').title = '设置（新）';
  });
  await page.clock.runFor(10);
  const titled = await page.$$eval('[title]', (els) => els.map((e) => e.id || e.className));
  assert.deepEqual(titled, []);
  const cases = [
    // [element hovered, tip text]
    ['#tabList .tab:nth-child(1) .tab-name', '/docs/a.pdf'],
    ['#tabList .tab:nth-child(1) .tab-close', '关闭标签页（Ctrl+W）'],
    ['#btnOpen', '打开文件（Ctrl+O）'],
    ['#btnSettings', '设置（新）'],
    ['#lateButton', '稍后加入'],
  ];
  for (const [selector, text] of cases) {
    await page.hover(selector);
    await page.clock.runFor(700);
    assert.deepEqual(await page.evaluate(() => [window.__lumvo_tip.on, window.__lumvo_tip.text]), [true, text], selector);
  }
});
