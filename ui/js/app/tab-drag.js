// Reordering tabs by dragging them along the strip, with pointer events: a press that moves
// under 4 px stays a click, a mostly vertical pull is left to the window, and the dragged tab
// follows the pointer while the others make room.
import { state } from './state.js';
import { $ } from './dom.js';
import { toast } from './feedback.js';
import { moveTab } from './tabs.js';

const CLICK_SLOP = 4;
const WINDOW_PULL = 12;
const SWALLOW_MS = 80;
const SETTLE_MS = 240;

export const tabDrag = {
  active: false,
  el: null,
  id: null,
  startX: 0,
  startY: 0,
  moved: false,
  changed: false,
  justDropped: false,
  unlisten: null,
};

/** Pointer press on a tab: may become a drag once the pointer has moved far enough. */
export function bindTabDrag(e, el) {
  if (e.button !== 0 || e.target.closest?.('.tab-close')) return;
  if (state.tabs.length < 2 || tabDrag.active) return;
  Object.assign(tabDrag, {
    active: true, el, id: el.dataset.tabId, startX: e.clientX, startY: e.clientY, moved: false, changed: false,
  });
  const onMove = (ev) => dragMove(ev);
  const onUp = () => endTabDrag(false);
  const onCancel = () => endTabDrag(true);
  document.addEventListener('pointermove', onMove, true);
  document.addEventListener('pointerup', onUp, true);
  document.addEventListener('pointercancel', onCancel, true);
  tabDrag.unlisten = () => {
    document.removeEventListener('pointermove', onMove, true);
    document.removeEventListener('pointerup', onUp, true);
    document.removeEventListener('pointercancel', onCancel, true);
  };
}

function dragMove(ev) {
  if (!tabDrag.active) return;
  const dx = ev.clientX - tabDrag.startX;
  const dy = ev.clientY - tabDrag.startY;
  if (!tabDrag.moved) {
    if (Math.abs(dx) < CLICK_SLOP && Math.abs(dy) < CLICK_SLOP) return;
    if (Math.abs(dy) > WINDOW_PULL && Math.abs(dy) > 1.5 * Math.abs(dx)) {
      endTabDrag(true); // a pull down the strip means moving the window, not the tab
      return;
    }
    tabDrag.moved = true;
    tabDrag.el.classList.add('dragging');
    $('tabs')?.classList.add('dragging');
  }
  tabDrag.el.style.transform = `translate(${dx}px, -1px)`;
  if (reorderTo(ev.clientX)) {
    tabDrag.changed = true;
    tabDrag.el.style.transform = `translate(${ev.clientX - tabDrag.startX}px, -1px)`;
  }
  ev.preventDefault();
}

/** Moves the dragged tab to the slot under x; returns whether the order changed. */
export function reorderTo(x) {
  const el = tabDrag.el;
  const list = el?.parentElement;
  if (!list) return false;
  const others = [...list.querySelectorAll('.tab')].filter((t) => t !== el);
  let to = others.findIndex((t) => {
    const r = t.getBoundingClientRect();
    return r.left + r.width / 2 > x;
  });
  if (to < 0) to = others.length;
  const from = state.tabs.findIndex((t) => String(t.id) === String(tabDrag.id));
  if (from < 0 || from === to || !moveTab(from, to)) return false;
  const before = el.offsetLeft;
  const follower = state.tabs[to + 1];
  const followerEl = follower ? list.querySelector(`.tab[data-tab-id="${follower.id}"]`) : null;
  list.insertBefore(el, followerEl);
  tabDrag.startX += el.offsetLeft - before;
  return true;
}

/** Ends the drag; a silent end (cancel, window pull) neither swallows the click nor toasts. */
export function endTabDrag(silent) {
  if (!tabDrag.active) return;
  const { el, moved, changed } = tabDrag;
  tabDrag.active = false;
  el?.classList.remove('dragging');
  $('tabs')?.classList.remove('dragging');
  if (el) el.style.transform = '';
  tabDrag.unlisten?.();
  tabDrag.unlisten = null;
  if (moved && !silent) {
    tabDrag.justDropped = true;
    setTimeout(() => { tabDrag.justDropped = false; }, SWALLOW_MS);
    if (changed) {
      el.classList.add('dropped');
      setTimeout(() => el.classList.remove('dropped'), SETTLE_MS);
      toast('标签顺序已更新', 'ok', 1200);
    }
  }
  Object.assign(tabDrag, { el: null, id: null, moved: false, changed: false });
}
