// The tabs strip when its tabs do not fit: the list scrolls sideways (the mouse wheel
// scrolls it too), the active tab is kept in view, and "+" stays outside the scrolled part.
import { $, revealWithin } from './dom.js';

/** Scrolls the tab list just enough to show the active tab whole. */
export function revealActiveTab() {
  const list = $('tabList');
  revealWithin(list, list?.querySelector('.tab.active'), 'x');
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
  window.addEventListener('resize', revealActiveTab);
}
