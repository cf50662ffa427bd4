// The list of open tabs, opened from the strip's button: every tab by name with its folder,
// in strip order, the active one marked; a click switches to that tab.
import { state } from './state.js';
import { $, el, dirOf, revealWithin } from './dom.js';
import { switchTab, tabLabel } from './tabs.js';

const EDGE = 8;
const GAP = 4;

export const isTabListOpen = () => !!$('tabMenu');

export function closeTabList() {
  $('tabMenu')?.remove();
}

function tabItem(tab) {
  const active = tab.id === state.activeTabId;
  const path = tab.loaded ? tab.viewer.path : '';
  const item = el('button', {
    class: active ? 'ctx-item tab-menu-item active' : 'ctx-item tab-menu-item',
    type: 'button',
    'aria-current': active ? 'true' : null,
    data: { tabId: String(tab.id) },
  }, [el('span', { class: 'tm-name', text: tabLabel(tab) }), el('span', { class: 'tm-dir', text: dirOf(path) })]);
  item.addEventListener('click', () => {
    closeTabList();
    switchTab(tab.id);
  });
  return item;
}

/** Below the button, its right edges lined up, kept inside the window; long lists scroll. */
function place(menu, button) {
  const r = button.getBoundingClientRect();
  const top = r.bottom + GAP;
  menu.style.maxHeight = `${Math.max(120, window.innerHeight - top - EDGE)}px`;
  const left = Math.max(EDGE, Math.min(r.right - menu.offsetWidth, window.innerWidth - menu.offsetWidth - EDGE));
  menu.style.left = `${left}px`;
  menu.style.top = `${top}px`;
}

export function openTabList() {
  closeTabList();
  const button = $('btnTabList');
  if (!button || !state.tabs.length) return;
  const menu = el('div', { id: 'tabMenu', class: 'ctx-menu tab-menu', role: 'menu' }, state.tabs.map(tabItem));
  document.body.append(menu);
  place(menu, button);
  revealWithin(menu, menu.querySelector('.active'), 'y');
}

export function toggleTabList() {
  if (isTabListOpen()) closeTabList();
  else openTabList();
}

/** A press outside the list (its button toggles it itself), the window's blur or resize closes it. */
export function bindTabList() {
  document.addEventListener('mousedown', (e) => {
    const menu = $('tabMenu');
    if (menu && !menu.contains(e.target) && !$('btnTabList')?.contains(e.target)) closeTabList();
  }, true);
  window.addEventListener('blur', closeTabList);
  window.addEventListener('resize', closeTabList);
}
