// The outline panel: the active document's outline as a tree, or a grid of page numbers
// without one. Each viewer keeps its own tree; the panel shows the active viewer's.
import { $, el, revealWithin } from './dom.js';
import { activeViewer } from './viewers.js';
import { PageGrid } from './page-grid.js';

const REFIT_DELAY_MS = 60;

export function isOutlineOpen() {
  return $('outline').classList.contains('on');
}

/** Whether the viewer's tree holds its finished outline or page grid. */
export function outlineBuiltFor(viewer) {
  return !!viewer && viewer.outlineBuilt === true;
}

export function toggleOutline() {
  const on = !isOutlineOpen();
  $('outline').classList.toggle('on', on);
  $('btnOutline').classList.toggle('active', on);
  if (on && activeViewer()?.engine) buildOutline();
  setTimeout(() => activeViewer()?.refit(), REFIT_DELAY_MS);
}

async function outlineNodes(engine) {
  try {
    const nodes = engine.capabilities?.outline ? await engine.outline() : [];
    return Array.isArray(nodes) ? nodes : [];
  } catch {
    return [];
  }
}

export async function buildOutline(viewer = activeViewer()) {
  if (!viewer?.engine) return;
  const engine = viewer.engine;
  viewer.outlineFlat = [];
  viewer.outlineActive = null;
  viewer.outlineBuilt = false;
  viewer.pageGrid?.destroy();
  viewer.pageGrid = null;
  const tree = viewer.outlineEl;
  tree.replaceChildren(el('div', { class: 'ol-empty', text: '正在读取目录…' }));
  const nodes = await outlineNodes(engine);
  if (viewer.engine !== engine) return;
  tree.replaceChildren();
  if (nodes.length) renderOutlineNodes(viewer, tree, nodes);
  else renderPageGrid(viewer, tree);
  viewer.outlineBuilt = true;
  syncOutlineUi();
}

export function renderOutlineNodes(viewer, container, nodes) {
  for (const node of nodes) {
    const title = String(node.title ?? '');
    const item = el('button', { class: 'ol-item' }, [el('span', { class: 'ol-text', text: title, data: { tip: title } })]);
    if (Number.isInteger(node.page)) {
      const page = node.page;
      item.append(el('span', { class: 'ol-pg', text: String(page + 1) }));
      item.addEventListener('click', () => viewer.goPage(page));
      viewer.outlineFlat.push({ element: item, page });
    } else {
      item.classList.add('no-page');
    }
    container.append(item);
    if (node.children?.length) {
      const child = el('div', { class: 'ol-child' });
      container.append(child);
      renderOutlineNodes(viewer, child, node.children);
    }
  }
}

function renderPageGrid(viewer, tree) {
  const grid = new PageGrid(tree, viewer.pageCount, (i) => viewer.goPage(i));
  viewer.pageGrid = grid;
  tree.append(el('div', { class: 'ol-empty', text: '本文档没有内置目录，可按页快速跳转：' }), grid.element);
  grid.update();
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
  const viewer = activeViewer();
  if (!isOutlineOpen() || !viewer) return;
  const flat = viewer.outlineFlat;
  if (!flat.length) {
    viewer.pageGrid?.markCurrent(viewer.current);
    viewer.pageGrid?.onScroll(); // the panel may have been hidden: its rows follow after this frame
    return;
  }
  const k = activeOutlineIndex(flat.map((e) => e.page), viewer.current);
  const active = k >= 0 ? flat[k] : null;
  flat.forEach((e) => e.element.classList.toggle('cur', e === active));
  if (active && active !== viewer.outlineActive) revealWithin(viewer.outlineEl, active.element);
  viewer.outlineActive = active;
}
