// Document tabs: tab records, snapshot and restore, opening into a new tab, switching,
// closing, cycling and the tabs strip. The viewer state always mirrors the active tab;
// the other tabs keep their state and their detached page, thumbnail and outline nodes.
import { state, TAB_FIELDS, freshTabState } from './state.js';
import { $ } from './dom.js';
import { toast, setBusy, isBusy } from './feedback.js';
import { statusInfoHtml, updateStatusLive, syncToolbarEnabled } from './status.js';
import { applySpreadUi, ensureVisible, fitWidth, refit } from './pageview.js';
import { ensureThumbsVisible } from './rail.js';
import { buildOutline, syncOutlineUi, isOutlineOpen, outlineBuiltFor } from './outline.js';
import { syncSignaturePanel } from './signature-panel.js';
import { openFromBytes } from './opening.js';
import { engines } from './engines.js';
import { bindTabDrag, tabDrag } from './tab-drag.js';
import { revealActiveTab } from './tab-strip.js';

export const NEW_TAB_NAME = '新标签页';
const EMPTY_DOC_NAME = '未打开文件';
const CONTENT_IDS = ['pages', 'railList', 'outlineTree'];
const FRAG_KEYS = ['pagesFrag', 'railFrag', 'outlineFrag'];

export function activeTab() {
  return state.tabs.find((t) => t.id === state.activeTabId) || null;
}

function tabById(id) {
  return state.tabs.find((t) => String(t.id) === String(id)) || null;
}

/** Copies the tab fields from one record into another; the rotation list is copied, never shared. */
function copyTabFields(from, to) {
  for (const key of TAB_FIELDS) to[key] = key === 'rotation' ? [...(from[key] || [])] : from[key];
}

function detachChildren(el) {
  const frag = document.createDocumentFragment();
  while (el && el.firstChild) frag.appendChild(el.firstChild);
  return frag;
}

export function snapshotActive() {
  const tab = activeTab();
  if (!tab) return;
  copyTabFields(state, tab);
  tab.loaded = !!state.doc;
  tab.statusHTML = state.doc ? state._statusHTML || '' : '';
  tab.scrollTop = $('stage')?.scrollTop || 0;
  tab.railScroll = $('rail')?.scrollTop || 0;
  CONTENT_IDS.forEach((id, k) => {
    tab[FRAG_KEYS[k]] = state.doc ? detachChildren($(id)) : null;
  });
}

function setDocName(name, title) {
  const el = $('docName');
  if (!el) return;
  el.textContent = name;
  if (title) el.dataset.tip = title;
  else delete el.dataset.tip;
}

/** Shows the empty card (no document) or the viewer (a document). */
function showViewer(hasDoc) {
  if ($('empty')) $('empty').hidden = hasDoc;
  $('viewer')?.classList.toggle('on', hasDoc);
}

export function restoreTab(tab) {
  copyTabFields(tab, state);
  CONTENT_IDS.forEach((id, k) => {
    const el = $(id);
    if (el) {
      el.replaceChildren();
      if (tab[FRAG_KEYS[k]]) el.appendChild(tab[FRAG_KEYS[k]]);
    }
    tab[FRAG_KEYS[k]] = null;
  });
  const hasDoc = !!state.doc;
  if (hasDoc && state.kind === 'ofd') engines().ofd?.activateDocument?.(state.doc);
  setDocName(state.fileName || EMPTY_DOC_NAME, state.filePath || state.fileName || '');
  showViewer(hasDoc);
  const n = hasDoc ? state.doc.pages.length : 0;
  $('pageTotal').textContent = `/ ${n}`;
  if (hasDoc) {
    $('pageInput').max = n;
    $('pageInput').value = state.current + 1;
  }
  $('zoomLabel').textContent = `${Math.round(state.zoom * 100)}%`;
  applySpreadUi();
  statusInfoHtml(hasDoc ? tab.statusHTML : '');
  if ($('stage')) $('stage').scrollTop = tab.scrollTop || 0;
  if ($('rail')) $('rail').scrollTop = tab.railScroll || 0;
  ensureThumbsVisible();
  ensureVisible();
  if (hasDoc && isOutlineOpen() && !outlineBuiltFor(state.doc)) buildOutline();
  syncOutlineUi();
  syncSignaturePanel();
  updateStatusLive();
  syncToolbarEnabled();
}

export function switchTab(id) {
  const tab = tabById(id);
  if (!tab || tab.id === state.activeTabId) return;
  if (isBusy()) {
    toast('正在加载文档，稍候再切换', 'err', 2000);
    return;
  }
  snapshotActive();
  state.activeTabId = tab.id;
  restoreTab(tab);
  renderTabs();
  refit();
}

/** Lets a closed tab's Document go: a PDF's worker-side resources, an OFD's URLs and faces. */
function releaseTabDocument(tab) {
  const doc = tab.doc;
  if (!doc) return;
  // Find: the closed document's search stops (app/find-wiring.js).
  document.dispatchEvent(new CustomEvent('lumvo:docreleased', { detail: { doc } }));
  try {
    if (tab.kind === 'pdf' || doc.kind === 'pdf') {
      Promise.resolve(doc.destroy?.()).catch(() => {});
    } else {
      engines().ofd?.releaseDocument?.(doc);
    }
  } catch {
    // a Document that cannot be released cleanly is dropped all the same
  }
  clearTimeout(tab._zoomTimer);
  for (const key of TAB_FIELDS) delete tab[key];
  FRAG_KEYS.forEach((key) => { tab[key] = null; });
}

/** The view with no tab at all: the empty card, "未打开文件", "/ 0", "就绪". */
function showNoDocument() {
  state.activeTabId = null;
  Object.assign(state, freshTabState());
  CONTENT_IDS.forEach((id) => $(id)?.replaceChildren());
  showViewer(false);
  setDocName(EMPTY_DOC_NAME, '');
  $('pageTotal').textContent = '/ 0';
  statusInfoHtml('');
  syncToolbarEnabled();
  updateStatusLive();
}

export function closeTab(id) {
  const tab = tabById(id);
  if (!tab) return;
  if (isBusy()) {
    toast('正在加载文档，稍候再关闭', 'err', 2000);
    return;
  }
  const wasActive = tab.id === state.activeTabId;
  if (wasActive) snapshotActive();
  const index = state.tabs.indexOf(tab);
  const doc = tab.doc;
  state.tabs.splice(index, 1);
  releaseTabDocument(tab);
  if (wasActive) {
    if (state.doc === doc) state.doc = null;
    if (state.tabs.length) {
      const next = state.tabs[Math.min(index, state.tabs.length - 1)];
      state.activeTabId = next.id;
      restoreTab(next);
      if (state.mode === 'fitWidth') fitWidth();
    } else {
      showNoDocument();
    }
  }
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

function newTabRecord() {
  return {
    id: ++state._tabSeq,
    ...freshTabState(),
    loaded: false,
    statusHTML: '',
    scrollTop: 0,
    railScroll: 0,
    pagesFrag: null,
    railFrag: null,
    outlineFrag: null,
  };
}

/** Puts back the tab that was active before a failed open, or the empty view. */
function rollBackOpen(tab, previousId) {
  const at = state.tabs.indexOf(tab);
  if (at >= 0) state.tabs.splice(at, 1);
  if (state.tabs.length) {
    const prev = tabById(previousId) || state.tabs[state.tabs.length - 1];
    state.activeTabId = prev.id;
    restoreTab(prev);
  } else {
    showNoDocument();
  }
}

/** The single entry for opening: a duplicate path switches to its tab; a failed open leaves no tab. */
export async function openInNewTab(bytes, name, path) {
  if (path) {
    const open = state.tabs.find((t) => t.loaded && t.filePath === path);
    if (open) {
      setBusy(false);
      if (open.id !== state.activeTabId) switchTab(open.id);
      return;
    }
  }
  snapshotActive();
  const previousId = state.activeTabId;
  const tab = newTabRecord();
  state.tabs.push(tab);
  state.activeTabId = tab.id;
  const jumpTo = state._jumpTo;
  Object.assign(state, freshTabState(), { _jumpTo: jumpTo });
  CONTENT_IDS.forEach((id) => $(id)?.replaceChildren());
  renderTabs();
  try {
    await openFromBytes(bytes, name, path);
    if (state.activeTabId === tab.id && state.doc) {
      copyTabFields(state, tab);
      tab.loaded = true;
      tab.statusHTML = state._statusHTML || '';
    }
  } finally {
    if (!state.doc) rollBackOpen(tab, previousId);
    renderTabs();
  }
}

function tabElement(tab, isActive) {
  const live = isActive ? state : tab;
  const el = document.createElement('div');
  el.className = isActive ? 'tab active' : 'tab';
  el.dataset.tabId = String(tab.id);
  el.dataset.tip = live.filePath || live.fileName || NEW_TAB_NAME;
  const name = document.createElement('span');
  name.className = 'tab-name';
  name.textContent = live.fileName || NEW_TAB_NAME;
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
  // Find: the bar shows the query of the tab now active (app/find-wiring.js).
  document.dispatchEvent(new CustomEvent('lumvo:tabshown'));
}
