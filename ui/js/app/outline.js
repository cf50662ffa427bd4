// The outline panel: the document's outline as a tree, or a grid of page numbers without one.
import { state } from './state.js';
import { $, el, revealWithin } from './dom.js';
import { engines } from './engines.js';
import { goPage } from './pageview/navigation.js';
import { refit } from './pageview/zoom.js';

export function isOutlineOpen() {
  return $('outline').classList.contains('on');
}

/** Whether the tree holds the finished outline or page grid of this Document. */
export function outlineBuiltFor(doc) {
  return !!doc && $('outlineTree').firstElementChild?._outlineDoc === doc;
}

export function toggleOutline() {
  const on = !isOutlineOpen();
  $('outline').classList.toggle('on', on);
  $('btnOutline').classList.toggle('active', on);
  if (on && state.doc) buildOutline();
  setTimeout(refit, 60);
}

async function outlineNodes(doc) {
  try {
    const nodes = doc.kind === 'pdf' ? await engines().pdf.getPdfOutline(doc) : doc.outline;
    return Array.isArray(nodes) ? nodes : [];
  } catch {
    return [];
  }
}

export async function buildOutline() {
  const doc = state.doc;
  if (!doc) return;
  state.outlineFlat = [];
  state._outlineActive = null;
  const tree = $('outlineTree');
  tree.replaceChildren(el('div', { class: 'ol-empty', text: '正在读取目录…' }));
  const nodes = await outlineNodes(doc);
  if (state.doc !== doc) return;
  tree.replaceChildren();
  if (nodes.length) renderOutlineNodes(tree, nodes);
  else renderPageGrid(tree, doc.pages.length);
  tree.firstElementChild._outlineDoc = doc;
  syncOutlineUi();
}

export function renderOutlineNodes(container, nodes) {
  for (const node of nodes) {
    const title = String(node.title ?? '');
    const item = el('button', { class: 'ol-item' }, [el('span', { class: 'ol-text', text: title, data: { tip: title } })]);
    if (Number.isInteger(node.page)) {
      const page = node.page;
      item.append(el('span', { class: 'ol-pg', text: String(page + 1) }));
      item.addEventListener('click', () => goPage(page));
      state.outlineFlat.push({ element: item, page });
    } else {
      item.classList.add('no-page');
    }
    container.append(item);
    if (node.children?.length) {
      const child = el('div', { class: 'ol-child' });
      container.append(child);
      renderOutlineNodes(child, node.children);
    }
  }
}

function renderPageGrid(tree, n) {
  const grid = el('div', { class: 'ol-grid' });
  for (let i = 0; i < n; i++) {
    const b = el('button', { class: 'ol-pgbtn', data: { index: i }, text: String(i + 1) });
    b.addEventListener('click', () => goPage(i));
    grid.append(b);
  }
  tree.append(el('div', { class: 'ol-empty', text: '本文档没有内置目录，可按页快速跳转：' }), grid);
}

/** The entry for the current page: the last one at or before it, the walk stopping at the first beyond it. */
export function activeOutlineIndex(pages, current) {
  let active = -1;
  for (let k = 0; k < pages.length; k++) {
    if (pages[k] > current) break;
    active = k;
  }
  return active;
}

export function syncOutlineUi() {
  if (!isOutlineOpen()) return;
  const flat = state.outlineFlat;
  if (!flat.length) {
    for (const b of $('outlineTree').querySelectorAll('.ol-pgbtn')) b.classList.toggle('cur', Number(b.dataset.index) === state.current);
    return;
  }
  const k = activeOutlineIndex(flat.map((e) => e.page), state.current);
  const active = k >= 0 ? flat[k] : null;
  flat.forEach((e) => e.element.classList.toggle('cur', e === active));
  if (active && active !== state._outlineActive) revealWithin($('outlineTree'), active.element);
  state._outlineActive = active;
}
