// Input bindings: toolbar controls, the rotate, export and print menus, Ctrl+wheel zoom, window
// resize, scrolling; the keyboard map, dropping files, the context menu and the settings
// panel bind their own events from here.
import { activeViewer } from './viewers.js';
import { $ } from './dom.js';
import { openFromFileObj } from './opening.js';
import { goPage, setZoom, zoom } from './pageview.js';
import { syncPageUi } from './chrome.js';
import { runAction } from './actions.js';
import { canPrintActiveTwoUp } from './print-action.js';
import { bindKeys } from './keymap.js';
import { bindDropOpen } from './drop-open.js';
import { bindContextMenu, hideContextMenu } from './context-menu.js';
import { bindSettings } from './settings.js';
import { bindTabStrip } from './tab-strip.js';
import { bindTabList } from './tab-list-menu.js';

const WHEEL_STEP = 1.12;

/** Toolbar controls and the actions their clicks run. */
const BUTTONS = {
  btnOpen: 'open', btnEmptyOpen: 'open', btnNewTab: 'newTab',
  btnPrev: 'prevPage', btnNext: 'nextPage',
  btnZoomIn: 'zoomIn', btnZoomOut: 'zoomOut', zoomLabel: 'zoomReset',
  btnFitWidth: 'fitWidth', btnFitPage: 'fitPage', btnSpread: 'toggleSpread',
  btnOutline: 'toggleOutline', btnSide: 'toggleRail', btnCopy: 'copyPage', btnFind: 'find',
  btnTabList: 'tabList',
};

/**
 * The drop-downs: the button's action (or a plain toggle), each item's (by `data-act`), and
 * what to refresh in the menu as it opens.
 */
const MENUS = [
  { wrap: 'rotateWrap', menu: 'rotateMenu', button: 'btnRotate', run: 'rotateMenu', items: { cur: 'rotatePage', all: 'rotateAll', reset: 'resetRotation' } },
  { wrap: 'exportWrap', menu: 'exportMenu', button: 'btnExport', items: { pagePng: 'exportPagePng', allPng: 'exportAllPng', savePdf: 'exportPdf' } },
  {
    wrap: 'printWrap', menu: 'printMenu', button: 'btnPrint', items: { print: 'print', twoUp: 'printTwoUp' },
    onOpen: (menu) => { menu.querySelector('[data-act="twoUp"]').disabled = !canPrintActiveTwoUp(); },
  },
];

function on(id, type, handler) {
  $(id)?.addEventListener(type, handler);
}

/** Page field: a decimal number jumps (clamped by goPage); anything else puts the page back. */
function onPageInput() {
  const n = parseInt($('pageInput').value, 10);
  if (Number.isNaN(n)) syncPageUi();
  else goPage(n - 1);
}

function bindToolbar() {
  for (const [id, act] of Object.entries(BUTTONS)) on(id, 'click', () => runAction(act));
  on('fileInput', 'change', (e) => {
    const file = e.target.files?.[0];
    if (file) openFromFileObj(file);
    e.target.value = '';
  });
  on('pageInput', 'change', onPageInput);
}

/** A button toggles its menu without the click reaching the document; items close, then act. */
function bindMenus() {
  for (const { menu, button, run, items, onOpen } of MENUS) {
    on(button, 'click', (e) => {
      e.stopPropagation();
      if (run) runAction(run);
      else if ($(menu)?.classList.toggle('on')) onOpen?.($(menu));
    });
    on(menu, 'click', (e) => {
      const item = e.target.closest?.('[data-act]');
      if (!item) return;
      $(menu).classList.remove('on');
      const act = items[item.dataset.act];
      if (act) runAction(act);
    });
  }
  document.addEventListener('click', (e) => {
    for (const { wrap, menu } of MENUS) {
      if (!$(wrap)?.contains(e.target)) $(menu)?.classList.remove('on');
    }
  });
}

function bindViewEvents() {
  $('stage')?.addEventListener('wheel', (e) => {
    if (!e.ctrlKey && !e.metaKey) {
      if (activeViewer()?.wheelScroll(e)) e.preventDefault();
      return;
    }
    e.preventDefault(); // neither scroll nor zoom the web view itself
    setZoom(e.deltaY > 0 ? zoom() / WHEEL_STEP : zoom() * WHEEL_STEP);
  }, { passive: false });
  window.addEventListener('resize', () => {
    hideContextMenu();
    const v = activeViewer();
    if (!v?.engine) return;
    v.layout();
    v.refit();
    v.refresh();
  });
  $('stage')?.addEventListener('scroll', () => {
    activeViewer()?.onScroll();
    hideContextMenu();
  }, { passive: true });
  $('rail')?.addEventListener('scroll', () => activeViewer()?.onRailScroll(), { passive: true });
}

export function bind() {
  bindToolbar();
  bindMenus();
  bindViewEvents();
  bindKeys();
  bindDropOpen();
  bindContextMenu();
  bindSettings();
  bindTabStrip();
  bindTabList();
}
