// Reordering tabs by dragging them with the pointer, and the order operation underneath.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { viewerSuite, loadViewer, openDocs, tabNames, activeName, waitToast, toastTexts } from './viewer-page.mjs';

let ctx;
let page;
viewerSuite((c) => { ctx = c; page = c.page; });

const box = (n) => page.$eval(`#tabList .tab:nth-child(${n})`, (e) => {
  const r = e.getBoundingClientRect();
  return { left: r.left, right: r.right, cx: r.left + r.width / 2, cy: r.top + r.height / 2 };
});

/** Presses on a point, moves in steps by (dx, dy), and reports whether a drag was under way before release. */
async function drag(from, dx, dy, steps = 12) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  for (let i = 1; i <= steps; i++) await page.mouse.move(from.x + (dx * i) / steps, from.y + (dy * i) / steps);
  const dragging = await page.evaluate(() => window.__lumvo.tabsApi.dragging());
  await page.mouse.up();
  return dragging;
}

test('dragging the first of three past the middle of the third puts it last without switching', async () => {
  await openDocs(page, '/docs/a.pdf', '/docs/b.pdf', '/docs/c.pdf');
  const first = await box(1);
  const third = await box(3);
  await page.evaluate(() => { // the settle class stays only 240 ms: keep a record of it
    window.__settled = [];
    new MutationObserver((list) => {
      for (const m of list) if (m.target.classList.contains('dropped')) window.__settled.push(m.target.textContent);
    }).observe(document.getElementById('tabList'), { attributes: true, attributeFilter: ['class'], subtree: true });
  });
  const dragging = await drag({ x: first.cx, y: first.cy }, third.cx + 6 - first.cx, 0);
  assert.equal(dragging, true);
  await waitToast(page, '标签顺序已更新');
  const order = await page.evaluate(() => [window.__lumvo.tabsApi.order(), window.__lumvo.tabsApi.domOrder()]);
  assert.deepEqual(order, [['b.pdf', 'c.pdf', 'a.pdf'], ['b.pdf', 'c.pdf', 'a.pdf']]);
  assert.equal(await activeName(page), 'c.pdf'); // the release did not switch tabs
  assert.deepEqual(await page.evaluate(() => [...new Set(window.__settled)]), ['a.pdf×']);
  const left = await page.evaluate(() => ({
    dragging: document.querySelectorAll('.dragging').length,
    transform: document.querySelector('#tabList .tab:nth-child(3)').style.transform,
  }));
  assert.deepEqual(left, { dragging: 0, transform: '' });
  // the swallowed click is only the release's: the next click switches again
  await page.click('#tabList .tab:nth-child(3)');
  assert.equal(await activeName(page), 'a.pdf');
});

test('gestures that do not reorder', async () => {
  const cases = [
    // [name, documents, tab to press, dx, dy, pointer moves, active after the release]
    ['a pull mostly downwards is left to the window', 3, 1, 3, 20, 1, 'c.pdf'],
    ['under 4 px: a click', 3, 1, 3, 2, 6, 'a.pdf'],
    ['a single tab cannot be dragged', 1, 1, 60, 0, 6, 'a.pdf'],
  ];
  for (const [name, count, pos, dx, dy, steps, active] of cases) {
    await loadViewer(page, ctx.url);
    await openDocs(page, ...['/docs/a.pdf', '/docs/b.pdf', '/docs/c.pdf'].slice(0, count));
    const before = await tabNames(page);
    const t = await box(pos);
    const dragging = await drag({ x: t.cx, y: t.cy }, dx, dy, steps);
    assert.equal(dragging, false, name);
    assert.deepEqual(await tabNames(page), before, name);
    assert.equal(await activeName(page), active, name);
    assert.ok(!(await toastTexts(page)).includes('标签顺序已更新'), name);
  }
});

test('a drag back to where it started moves nothing and shows no message', async () => {
  await openDocs(page, '/docs/a.pdf', '/docs/b.pdf', '/docs/c.pdf');
  const t = await box(2);
  await drag({ x: t.cx, y: t.cy }, 12, 0, 4);
  assert.deepEqual(await tabNames(page), ['a.pdf', 'b.pdf', 'c.pdf']);
  assert.ok(!(await toastTexts(page)).includes('标签顺序已更新'));
  assert.equal(await activeName(page), 'c.pdf');
});

test('moving a tab by index refuses what is out of range', async () => {
  await openDocs(page, '/docs/a.pdf', '/docs/b.pdf', '/docs/c.pdf');
  const cases = [
    // [from, to, moved, order after]
    [0, 0, false, ['a.pdf', 'b.pdf', 'c.pdf']],
    [3, 0, false, ['a.pdf', 'b.pdf', 'c.pdf']],
    [-1, 0, false, ['a.pdf', 'b.pdf', 'c.pdf']],
    [0, 3, false, ['a.pdf', 'b.pdf', 'c.pdf']],
    [0, 2, true, ['b.pdf', 'c.pdf', 'a.pdf']],
    [2, 1, true, ['b.pdf', 'a.pdf', 'c.pdf']],
  ];
  for (const [from, to, moved, order] of cases) {
    const r = await page.evaluate(([f, t]) => window.__lumvo.tabsApi.move(f, t), [from, to]);
    assert.equal(r, moved, `${from}→${to}`);
    assert.deepEqual(await tabNames(page), order, `${from}→${to}`);
  }
  assert.equal(await activeName(page), 'c.pdf');
});
