// The outline panel: the active document's outline as a tree (outline-tree.js), or a grid of
// page numbers without one. Each viewer keeps its own tree, read once, with what was opened
// and closed in it for as long as its tab lives; the panel shows the active viewer's.
import { $, el } from './dom.js';
import { activeViewer } from './viewers.js';
import { PageGrid } from './page-grid.js';
import { OutlineTree } from './outline-tree.js';
import { flattenOutline } from './outline-model.js';
import { nextTask } from '../engine/next-task.js';

const REFIT_DELAY_MS = 60;

export function isOutlineOpen() {
  return $('outline').classList.contains('on');
}

/** Whether the viewer's panel holds its finished outline or page grid. */
export function outlineBuiltFor(viewer) {
  return !!viewer && viewer.outlineBuilt === true;
}

export function toggleOutline() {
  const on = !isOutlineOpen();
  $('outline').classList.toggle('on', on);
  $('btnOutline').classList.toggle('active', on);
  const viewer = activeViewer();
  if (on && viewer?.engine) buildOutline(viewer);
  syncOutlineUi();
  setTimeout(() => activeViewer()?.refit(), REFIT_DELAY_MS);
}

async function outlineEntries(engine) {
  try {
    const entries = engine.capabilities?.outline ? await engine.outline() : [];
    return Array.isArray(entries) ? entries : [];
  } catch {
    return [];
  }
}

/** 250000 as "250,000" (without the cost of a locale's formatter). */
const count = (n) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ',');

/** What the panel says of an outline that the budget cut short. */
export function omittedNote(shown, omitted) {
  return `目录条目过多或层级过深，只显示了前 ${count(shown)} 个，另有 ${count(omitted)} 个未读取`;
}

/** Reads the viewer's outline (once) and shows it in its panel. */
export async function buildOutline(viewer = activeViewer()) {
  if (!viewer?.engine || viewer.outlineReading || outlineBuiltFor(viewer)) return;
  const engine = viewer.engine;
  viewer.outlineReading = true;
  const panel = viewer.outlineEl;
  panel.replaceChildren(el('div', { class: 'ol-empty', text: '正在读取目录…' }));
  const entries = await outlineEntries(engine);
  await nextTask(); // the reading's last slice and the rows are made in turns of their own
  viewer.outlineReading = false;
  if (viewer.engine !== engine) return;
  panel.replaceChildren();
  const model = entries.length ? flattenOutline(entries) : null;
  if (model) {
    if (entries.omitted) panel.append(el('div', { class: 'ol-empty ol-note', text: omittedNote(model.count, entries.omitted) }));
    viewer.outlineTree = new OutlineTree(panel, model, (i) => viewer.goPage(i));
    panel.append(viewer.outlineTree.element);
    viewer.outlineTree.relayout();
  } else {
    renderPageGrid(viewer, panel);
  }
  viewer.outlineBuilt = true;
  syncOutlineUi();
}

function renderPageGrid(viewer, panel) {
  const grid = new PageGrid(panel, viewer.pageCount, (i) => viewer.goPage(i));
  viewer.pageGrid = grid;
  panel.append(el('div', { class: 'ol-empty', text: '本文档没有内置目录，可按页快速跳转：' }), grid.element);
  grid.update();
}

/** The panel follows the active viewer's page: its entry (or page button) is marked and shown. */
export function syncOutlineUi() {
  const viewer = activeViewer();
  if (!isOutlineOpen() || !viewer) return;
  if (viewer.outlineTree) {
    viewer.outlineTree.update(); // the panel may have been hidden: its rows follow now
    viewer.outlineTree.markPage(viewer.current);
  } else if (viewer.pageGrid) {
    viewer.pageGrid.markCurrent(viewer.current);
    viewer.pageGrid.onScroll(); // the panel may have been hidden: its rows follow after this frame
  }
}
