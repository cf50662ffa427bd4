// The page context menu: copy, zoom, fit and rotate commands at the pointer, kept inside the window.
import { state } from './state.js';
import { $, el } from './dom.js';
import { selectedPageText, copySelection, copyCurrentText, nonSpaceCount } from './copy.js';
import { setZoom, fitWidth, fitPage, rotatePage, rotateAllPages, resetRotation } from './pageview.js';
import { printActiveDocument } from './print-action.js';

const EDGE = 8;
const ZOOM_STEP = 1.2;

export function hideContextMenu() {
  $('ctxMenu')?.remove();
}

function menuItems() {
  const selected = selectedPageText();
  const items = [];
  if (selected) items.push([`复制选中内容（${nonSpaceCount(selected)} 字）`, copySelection]);
  items.push(
    ['复制本页全部文字', copyCurrentText],
    ['打印…', () => printActiveDocument()], // printing
    null,
    ['放大', () => setZoom(state.zoom * ZOOM_STEP)],
    ['缩小', () => setZoom(state.zoom / ZOOM_STEP)],
    ['适应宽度', fitWidth],
    ['适应整页', fitPage],
    null,
    ['旋转本页 90°', () => rotatePage(state.current)],
    ['旋转全部页 90°', rotateAllPages],
  );
  if ((state.rotation || []).some((deg) => deg % 360 !== 0)) items.push(['复位旋转', resetRotation]);
  return items;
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
    if (!state.doc || isTextField(e.target)) return;
    e.preventDefault();
    showContextMenu(e.clientX, e.clientY);
  });
  document.addEventListener('mousedown', (e) => {
    const menu = $('ctxMenu');
    if (menu && !menu.contains(e.target)) hideContextMenu();
  }, true);
  window.addEventListener('blur', hideContextMenu);
}
