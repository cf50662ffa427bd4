// The debug object `__lumvo` on the page's global scope, for diagnosis and tests.
import { state } from './state.js';
import { openByPath } from './opening.js';
import { switchTab, closeTab, moveTab, renderTabs } from './tabs.js';
import { openSettings, closeSettings, toggleAssoc, refreshAssocUi } from './settings.js';
import { effectiveTheme, setTheme, applyTheme } from './theme.js';
import { pageRotation, rotatePage, rotateAllPages, resetRotation, effectiveSize } from './pageview.js';
import { printActiveDocument, canPrintActiveTwoUp } from './print-action.js';

let tabDrag = null;

function liveTabs() {
  return state.tabs.map((t) => (t.id === state.activeTabId
    ? { id: t.id, name: state.fileName, loaded: !!state.doc }
    : { id: t.id, name: t.fileName, loaded: !!t.loaded }));
}

export function installDebug() {
  import('./tab-drag.js').then((m) => { tabDrag = m.tabDrag; }).catch(() => {});
  window.__lumvo = {
    open: (path) => openByPath(path),
    get tabs() { return liveTabs(); },
    get active() { return state.activeTabId; },
    switch: (id) => switchTab(id),
    close: (id) => closeTab(id),
    rotate: {
      get: (i = state.current) => pageRotation(i),
      all: () => (state.doc ? state.doc.pages.map((_, i) => pageRotation(i)) : []),
      page: (i = state.current) => rotatePage(i),
      all90: () => rotateAllPages(),
      reset: () => resetRotation(),
      size: (i = state.current) => effectiveSize(i),
    },
    print: { run: (opts) => printActiveDocument(opts), canTwoUp: () => canPrintActiveTwoUp() }, // printing
    settings: { open: openSettings, close: closeSettings, toggleAssoc, refresh: refreshAssocUi },
    theme: {
      get: () => state.theme,
      effective: () => effectiveTheme(),
      set: (t) => setTheme(t),
      apply: (t, opts) => applyTheme(t, opts),
    },
    tabsApi: {
      order: () => liveTabs().map((t) => t.name || '新标签页'),
      domOrder: () => [...document.querySelectorAll('#tabList .tab')].map((t) => t.textContent.replace('×', '').trim()),
      move: (from, to) => {
        const moved = moveTab(from, to);
        if (moved) renderTabs();
        return moved;
      },
      dragging: () => !!(tabDrag && tabDrag.moved),
    },
  };
}
