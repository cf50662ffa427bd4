// The keyboard map: one handler on the window; the first matching row wins.
import { state } from './state.js';
import { $ } from './dom.js';
import { goPage, pageStep, setZoom, fitWidth } from './pageview.js';
import { closeTab, cycleTab } from './tabs.js';
import { isSettingsOpen, closeSettings } from './settings.js';
import { selectedPageText, copySelection } from './copy.js';
import { printActiveDocument } from './print-action.js';

const ZOOM_STEP = 1.2;

function isTextField(node) {
  if (!node) return false;
  return node.tagName === 'INPUT' || node.tagName === 'TEXTAREA' || node.tagName === 'SELECT' || node.isContentEditable;
}

/** The current page's text layer, when the page has one. */
function currentTextLayer() {
  return state.pageEls?.[state.current]?.querySelector('.textLayer') || null;
}

function selectNodeText(node) {
  const range = document.createRange();
  range.selectNodeContents(node);
  const sel = window.getSelection();
  sel.removeAllRanges();
  sel.addRange(range);
}

/**
 * Tab as the platforms report it: WebKitGTK gives Shift+Tab the key name of the X keysym
 * ("ISO_Left_Tab"), sometimes without the shift flag.
 */
const BACK_TAB_KEYS = new Set(['iso_left_tab', 'backtab']);
const isTabKey = (e, k) => k === 'tab' || BACK_TAB_KEYS.has(k) || e.code === 'Tab';
const isBackTab = (e, k) => e.shiftKey || BACK_TAB_KEYS.has(k);

const lastPage = () => (state.doc ? state.doc.pages.length - 1 : 0);

/**
 * Rows of the map: [matches(e, key, ctrl), action, prevent default]. Rows whose condition
 * fails fall through to the later ones.
 */
const ROWS = [
  [(e, k, ctrl) => ctrl && k === 'c' && !!selectedPageText(), () => copySelection(), true],
  [(e, k, ctrl) => ctrl && k === 'a' && !!state.doc && !!currentTextLayer(), () => selectNodeText(currentTextLayer()), true],
  [(e, k, ctrl) => ctrl && k === 'o', () => $('btnOpen')?.click(), true],
  [(e, k, ctrl) => ctrl && k === 'w', () => { if (state.activeTabId != null) closeTab(state.activeTabId); }, true],
  [(e, k) => e.ctrlKey && isTabKey(e, k), (e, k) => cycleTab(isBackTab(e, k) ? -1 : 1), true],
  [(e, k, ctrl) => ctrl && k === 't', () => $('btnNewTab')?.click(), true],
  [(e, k, ctrl) => ctrl && k === 'p', () => printActiveDocument(), true], // printing
  [(e, k) => k === 'pagedown' || k === 'arrowright', () => goPage(state.current + pageStep()), false],
  [(e, k) => k === 'pageup' || k === 'arrowleft', () => goPage(state.current - pageStep()), false],
  [(e, k) => k === 'home', () => goPage(0), false],
  [(e, k) => k === 'end', () => goPage(lastPage()), false],
  [(e, k) => k === '+' || k === '=', () => setZoom(state.zoom * ZOOM_STEP), false],
  [(e, k) => k === '-', () => setZoom(state.zoom / ZOOM_STEP), false],
  [(e, k, ctrl) => ctrl && k === '0', () => fitWidth(), true],
];

export function onKeyDown(e) {
  if (e.key === 'Escape') {
    if (isSettingsOpen()) {
      e.preventDefault();
      closeSettings();
    }
    return;
  }
  if (isTextField(document.activeElement)) return;
  const key = String(e.key || '').toLowerCase();
  const ctrl = e.ctrlKey || e.metaKey;
  const row = ROWS.find(([matches]) => matches(e, key, ctrl));
  if (!row) return;
  if (row[2]) e.preventDefault();
  row[1](e, key);
}

export function bindKeys() {
  window.addEventListener('keydown', onKeyDown);
}
