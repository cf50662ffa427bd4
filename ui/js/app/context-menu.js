// The page context menu: copy, print, zoom, fit and rotate commands at the pointer, kept inside the window.
import { activeViewer } from './viewers.js';
import { $, el } from './dom.js';
import { actionLabel, isEnabled, runAction } from './actions.js';

const EDGE = 8;

/** The menu's rows: action ids, null for a separator; rows whose action is not enabled are left out. */
const ITEMS = [
  'copySelection', 'copyPage', 'print', null, 'zoomIn', 'zoomOut', 'fitWidth', 'fitPage', null,
  'rotatePage', 'rotateAll', 'resetRotation', null, 'properties',
];
/** Rows listed only when their action is enabled; the others are always listed. */
const WHEN_ENABLED = new Set(['copySelection']);

export function hideContextMenu() {
  $('ctxMenu')?.remove();
}

function menuItems() {
  const rotated = !!activeViewer()?.hasRotation();
  return ITEMS.filter((id) => {
    if (id === 'resetRotation') return rotated;
    return !WHEN_ENABLED.has(id) || isEnabled(id);
  }).map((id) => (id ? [actionLabel(id), () => runAction(id)] : null));
}

function itemElement(item) {
  if (!item) return el('div', { class: 'ctx-sep' });
  const [label, action] = item;
  const btn = el('button', { class: 'ctx-item', type: 'button', text: label });
  btn.addEventListener('click', () => {
    hideContextMenu();
    action();
  });
  return btn;
}

/** Opens the menu at window position (x, y), moved in so that it stays 8 px inside the window. */
export function showContextMenu(x, y) {
  hideContextMenu();
  const menu = el('div', { id: 'ctxMenu', class: 'ctx-menu' }, menuItems().map(itemElement));
  document.body.append(menu);
  const left = Math.min(x, window.innerWidth - menu.offsetWidth - EDGE);
  const top = Math.min(y, window.innerHeight - menu.offsetHeight - EDGE);
  menu.style.left = `${left}px`;
  menu.style.top = `${top}px`;
  return menu;
}

const isTextField = (node) => !!node?.closest?.('input, textarea');

/** The stage's context-menu event, and the ways the menu closes (press outside, blur). */
export function bindContextMenu() {
  $('stage')?.addEventListener('contextmenu', (e) => {
    if (!activeViewer()?.engine || isTextField(e.target)) return;
    e.preventDefault();
    showContextMenu(e.clientX, e.clientY);
  });
  document.addEventListener('mousedown', (e) => {
    const menu = $('ctxMenu');
    if (menu && !menu.contains(e.target)) hideContextMenu();
  }, true);
  window.addEventListener('blur', hideContextMenu);
}
