// Input bindings: toolbar controls, the rotate and export menus, Ctrl+wheel zoom, window
// resize, scrolling; the keyboard map, dropping files, the context menu and the settings
// panel bind their own events from here.
import { state } from './state.js';
import { $ } from './dom.js';
import { pickFile } from './bridge.js';
import { toast } from './feedback.js';
import { openByPath, openFromFileObj } from './opening.js';
import {
  goPage, pageStep, setZoom, fitWidth, fitPage, layout, refit, toggleSpread,
  rotatePage, rotateAllPages, resetRotation, onScroll, syncPageUi,
} from './pageview.js';
import { toggleRail, ensureThumbsVisible } from './rail.js';
import { toggleOutline } from './outline.js';
import { copyCurrentText } from './copy.js';
import { exportCurrentPage, exportAllPng, exportSavePdf } from './export-actions.js';
import { printActiveDocument, canPrintActiveTwoUp } from './print-action.js';
import { bindKeys } from './keymap.js';
import { bindDropOpen } from './drop-open.js';
import { bindContextMenu, hideContextMenu } from './context-menu.js';
import { bindSettings } from './settings.js';
import { bindTabStrip } from './tab-strip.js';

const ZOOM_STEP = 1.2;
const WHEEL_STEP = 1.12;

const MENUS = [
  {
    wrap: 'rotateWrap', menu: 'rotateMenu', button: 'btnRotate',
    actions: { cur: () => rotatePage(state.current), all: rotateAllPages, reset: resetRotation },
  },
  {
    wrap: 'exportWrap', menu: 'exportMenu', button: 'btnExport',
    actions: { pagePng: exportCurrentPage, allPng: exportAllPng, savePdf: exportSavePdf },
  },
  // printing
  {
    wrap: 'printWrap', menu: 'printMenu', button: 'btnPrint',
    actions: { print: () => printActiveDocument(), twoUp: () => printActiveDocument({ twoUp: true }) },
    onOpen: (menu) => { menu.querySelector('[data-act="twoUp"]').disabled = !canPrintActiveTwoUp(); },
  },
];

function on(id, type, handler) {
  $(id)?.addEventListener(type, handler);
}

async function pickAndOpen() {
  const picked = await pickFile();
  if (picked?.path) openByPath(picked.path);
}

/** Page field: a decimal number jumps (clamped by goPage); anything else puts the page back. */
function onPageInput() {
  const n = parseInt($('pageInput').value, 10);
  if (Number.isNaN(n)) syncPageUi();
  else goPage(n - 1);
}

function bindToolbar() {
  ['btnOpen', 'btnEmptyOpen', 'btnNewTab'].forEach((id) => on(id, 'click', pickAndOpen));
  on('fileInput', 'change', (e) => {
    const file = e.target.files?.[0];
    if (file) openFromFileObj(file);
    e.target.value = '';
  });
  on('btnPrev', 'click', () => goPage(state.current - pageStep()));
  on('btnNext', 'click', () => goPage(state.current + pageStep()));
  on('pageInput', 'change', onPageInput);
  on('btnZoomIn', 'click', () => setZoom(state.zoom * ZOOM_STEP));
  on('btnZoomOut', 'click', () => setZoom(state.zoom / ZOOM_STEP));
  on('zoomLabel', 'click', () => setZoom(1, 'custom'));
  on('btnFitWidth', 'click', () => fitWidth());
  on('btnFitPage', 'click', () => fitPage());
  on('btnSpread', 'click', () => toggleSpread());
  on('btnOutline', 'click', () => toggleOutline());
  on('btnSide', 'click', () => toggleRail());
  on('btnCopy', 'click', () => copyCurrentText());
}

/** A button toggles its menu without the click reaching the document; items close, then act. */
function bindMenus() {
  for (const { menu, button, actions, onOpen } of MENUS) {
    on(button, 'click', (e) => {
      e.stopPropagation();
      if (button === 'btnRotate' && !state.doc) {
        toast('先打开文件再旋转', 'err');
        return;
      }
      if ($(menu)?.classList.toggle('on')) onOpen?.($(menu));
    });
    on(menu, 'click', (e) => {
      const item = e.target.closest?.('[data-act]');
      if (!item) return;
      $(menu).classList.remove('on');
      actions[item.dataset.act]?.();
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
    if (!e.ctrlKey && !e.metaKey) return;
    e.preventDefault(); // neither scroll nor zoom the web view itself
    setZoom(e.deltaY > 0 ? state.zoom / WHEEL_STEP : state.zoom * WHEEL_STEP);
  }, { passive: false });
  window.addEventListener('resize', () => {
    hideContextMenu();
    if (!state.doc) return;
    layout();
    refit();
  });
  $('stage')?.addEventListener('scroll', () => {
    onScroll();
    hideContextMenu();
  }, { passive: true });
  $('rail')?.addEventListener('scroll', () => ensureThumbsVisible(), { passive: true });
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
}
