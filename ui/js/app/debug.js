// The debug object `__lumvo` on the page's global scope, for diagnosis and tests.
import { state } from './state.js';
import { activeViewer } from './viewers.js';
import { openByPath } from './opening.js';
import { switchTab, closeTab, moveTab, renderTabs } from './tabs.js';
import { openSettings, closeSettings, toggleAssoc, refreshAssocUi } from './settings.js';
import { effectiveTheme, setTheme, applyTheme } from './theme.js';
import { actionIds, actionLabel, isEnabled, runAction } from './actions.js';
import { busyCount } from './busy.js';
import { pageRotation, rotatePage, rotateAllPages, resetRotation, effectiveSize } from './pageview.js';
import { canPrintActiveTwoUp } from './print-action.js';

let tabDrag = null;

function liveTabs() {
  return state.tabs.map((t) => ({ id: t.id, name: t.loaded ? t.viewer.name : '', loaded: !!t.loaded }));
}

const cur = () => activeViewer()?.current ?? 0;

export function installDebug() {
  import('./tab-drag.js').then((m) => { tabDrag = m.tabDrag; }).catch(() => {});
  window.__lumvo = {
    open: (path) => openByPath(path),
    get tabs() { return liveTabs(); },
    get active() { return state.activeTabId; },
    switch: (id) => switchTab(id),
    close: (id) => closeTab(id),
    rotate: {
      get: (i = cur()) => pageRotation(i),
      all: () => Array.from({ length: activeViewer()?.pageCount ?? 0 }, (_, i) => pageRotation(i)),
      page: (i = cur()) => rotatePage(i),
      all90: () => rotateAllPages(),
      reset: () => resetRotation(),
      size: (i = cur()) => effectiveSize(i),
    },
    print: { run: ({ twoUp = false } = {}) => runAction(twoUp ? 'printTwoUp' : 'print'), canTwoUp: () => canPrintActiveTwoUp() },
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
    actions: {
      ids: () => actionIds(),
      label: (id) => actionLabel(id),
      enabled: (id) => isEnabled(id),
      run: (id, ...args) => runAction(id, ...args),
    },
    busy: () => busyCount(),
    viewer: () => activeViewer(),
  };
}
