// Document tabs: each tab holds a viewer (its document, view and drawings). Switching hides
// one viewer and shows the other; nothing is copied. Opening makes a tab whose viewer is shown
// once its document is read; a failed open leaves no tab behind.
import { state } from './state.js';
import { $ } from './dom.js';
import { toast } from './feedback.js';
import { isBusy } from './busy.js';
import { activeViewer, setActiveViewer } from './viewers.js';
import { Viewer } from './viewer/viewer.js';
import { openFromBytes, endOpenBusy } from './opening.js';
import { bindTabDrag, tabDrag } from './tab-drag.js';
import { revealActiveTab } from './tab-strip.js';

export const NEW_TAB_NAME = '新标签页';

/** The name a tab shows: its document's, or "新标签页" while it opens. */
export function tabLabel(tab) {
  return (tab.loaded && tab.viewer.name) || NEW_TAB_NAME;
}

export function activeTab() {
  return state.tabs.find((t) => t.id === state.activeTabId) || null;
}

function tabById(id) {
  return state.tabs.find((t) => String(t.id) === String(id)) || null;
}

/** Makes a tab the active one and shows its viewer; the fit is applied again for the stage it lands in. */
function activate(tab, { refit = true } = {}) {
  state.activeTabId = tab?.id ?? null;
  setActiveViewer(tab?.viewer ?? null);
  if (tab) state.spread = tab.viewer.spread;
  if (tab && refit) tab.viewer.refitIfResized();
}

export function switchTab(id) {
  const tab = tabById(id);
  if (!tab || tab.id === state.activeTabId) return;
  if (isBusy()) {
    toast('正在加载文档，稍候再切换', 'err', 2000);
    return;
  }
  activate(tab);
  renderTabs();
}

export function closeTab(id) {
  const tab = tabById(id);
  if (!tab) return;
  if (isBusy()) {
    toast('正在加载文档，稍候再关闭', 'err', 2000);
    return;
  }
  const index = state.tabs.indexOf(tab);
  state.tabs.splice(index, 1);
  if (tab.id === state.activeTabId) {
    const next = state.tabs[Math.min(index, state.tabs.length - 1)] || null;
    activate(next, { refit: next?.viewer.mode === 'fitWidth' });
  }
  tab.viewer.destroy();
  renderTabs();
}

/** Ctrl+Tab (+1) and Ctrl+Shift+Tab (−1): the next or previous tab, wrapping at both ends. */
export function cycleTab(delta) {
  const n = state.tabs.length;
  if (n < 2) return;
  const at = state.tabs.findIndex((t) => t.id === state.activeTabId);
  const next = state.tabs[(((at + delta) % n) + n) % n];
  switchTab(next.id);
}

/** Moves the tab at `from` so that it ends at index `to` (counted after removal). */
export function moveTab(from, to) {
  const n = state.tabs.length;
  if (!Number.isInteger(from) || !Number.isInteger(to)) return false;
  if (from === to || from < 0 || from >= n || to < 0 || to >= n) return false;
  const [tab] = state.tabs.splice(from, 1);
  state.tabs.splice(to, 0, tab);
  return true;
}

/**
 * The single entry for opening: a duplicate path switches to its tab; otherwise a new tab
 * (active at once, showing "新标签页") whose viewer is shown when its document is read. A
 * failed open removes the tab and the tab active before is active again. Resolves with whether
 * the document is open (shown now, or already open in a tab).
 */
export async function openInNewTab(bytes, name, path) {
  if (path) {
    const open = state.tabs.find((t) => t.loaded && t.viewer.path === path);
    if (open) {
      endOpenBusy();
      if (open.id !== state.activeTabId) switchTab(open.id);
      return true;
    }
  }
  const previousId = state.activeTabId;
  const tab = { id: ++state._tabSeq, viewer: new Viewer({ spread: state.spread }), loaded: false };
  state.tabs.push(tab);
  state.activeTabId = tab.id;
  renderTabs();
  let shown = false;
  try {
    shown = await openFromBytes(tab.viewer, bytes, name, path, () => activate(tab, { refit: false }));
    tab.loaded = shown;
  } finally {
    if (!shown) {
      const at = state.tabs.indexOf(tab);
      if (at >= 0) state.tabs.splice(at, 1);
      if (activeViewer() === tab.viewer) setActiveViewer(null);
      const prev = tabById(previousId) || state.tabs[state.tabs.length - 1] || null;
      activate(prev, { refit: false });
      tab.viewer.destroy();
    }
    renderTabs();
  }
  return shown;
}

function tabElement(tab, isActive) {
  const live = tab.viewer;
  const el = document.createElement('div');
  el.className = isActive ? 'tab active' : 'tab';
  el.dataset.tabId = String(tab.id);
  el.dataset.tip = (tab.loaded && (live.path || live.name)) || NEW_TAB_NAME;
  const name = document.createElement('span');
  name.className = 'tab-name';
  name.textContent = tabLabel(tab);
  const close = document.createElement('span');
  close.className = 'tab-close';
  close.textContent = '×';
  close.dataset.tip = '关闭标签页（Ctrl+W）';
  el.append(name, close);
  close.addEventListener('click', (e) => {
    e.stopPropagation();
    closeTab(tab.id);
  });
  el.addEventListener('click', () => {
    if (tabDrag.justDropped) {
      tabDrag.justDropped = false;
      return;
    }
    switchTab(tab.id);
  });
  el.addEventListener('mousedown', (e) => { if (e.button === 1) e.preventDefault(); });
  el.addEventListener('auxclick', (e) => {
    if (e.button !== 1) return;
    e.preventDefault();
    closeTab(tab.id);
  });
  el.addEventListener('pointerdown', (e) => bindTabDrag(e, el));
  return el;
}

export function renderTabs() {
  const strip = $('tabs');
  const list = $('tabList');
  if (!strip || !list) return;
  strip.style.display = state.tabs.length ? 'flex' : 'none';
  list.replaceChildren(...state.tabs.map((t) => tabElement(t, t.id === state.activeTabId)));
  revealActiveTab();
}
