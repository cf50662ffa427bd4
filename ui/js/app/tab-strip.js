// The tabs strip when its tabs do not fit: the list scrolls sideways (the mouse wheel
// scrolls it too), the active tab is kept in view, and "+" stays outside the scrolled part.
// An edge that hides tabs fades out, and the button of the list of open tabs shows with the
// number of tabs out of view.
import { $, revealWithin } from './dom.js';

/** How many tabs of the list are cut or hidden at each edge. */
function tabsOutOfView(list) {
  const box = list.getBoundingClientRect();
  let left = 0;
  let right = 0;
  for (const tab of list.children) {
    const r = tab.getBoundingClientRect();
    if (r.left < box.left - 0.5) left++;
    else if (r.right > box.right + 0.5) right++;
  }
  return { left, right };
}

function markOverflow(list, button) {
  const { left, right } = tabsOutOfView(list);
  list.classList.toggle('hides-left', left > 0);
  list.classList.toggle('hides-right', right > 0);
  const wasHidden = button.hidden;
  button.hidden = left + right === 0;
  button.querySelector('.tab-list-count').textContent = button.hidden ? '' : String(left + right);
  return wasHidden !== button.hidden;
}

/** Marks what the list hides; the button taking or giving back room changes that once more. */
export function syncStripOverflow() {
  const list = $('tabList');
  const button = $('btnTabList');
  if (!list || !button) return;
  if (markOverflow(list, button)) markOverflow(list, button);
}

/** Scrolls the tab list just enough to show the active tab whole. */
export function revealActiveTab() {
  const list = $('tabList');
  revealWithin(list, list?.querySelector('.tab.active'), 'x');
  syncStripOverflow();
}

/** A vertical wheel over the strip scrolls the tab list sideways. */
function onStripWheel(e) {
  const list = $('tabList');
  if (!list || e.ctrlKey || list.scrollWidth <= list.clientWidth) return;
  const delta = Math.abs(e.deltaX) > Math.abs(e.deltaY) ? e.deltaX : e.deltaY;
  if (!delta) return;
  e.preventDefault();
  const lines = e.deltaMode === WheelEvent.DOM_DELTA_LINE ? 40 : 1;
  list.scrollLeft += delta * lines;
}

export function bindTabStrip() {
  $('tabs')?.addEventListener('wheel', onStripWheel, { passive: false });
  $('tabList')?.addEventListener('scroll', syncStripOverflow, { passive: true });
  window.addEventListener('resize', revealActiveTab);
}
