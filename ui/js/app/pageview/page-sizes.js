// Page sizes learnt while drawing. An OFD page's own area is read when the page is drawn
// (opening reads the areas of the first pages only), so when a drawing finds a size that
// differs from the one the view assumed, the pages are laid out again and the fit redone.
import { pageSize } from './geometry.js';
import { layout } from './layout.js';
import { refit } from './zoom.js';
import { syncThumbAspect } from '../rail.js';

/** Remembers page i's size now; the returned check lays out again if a drawing changed it. */
export function watchPageSize(i) {
  const before = pageSize(i);
  return () => {
    const now = pageSize(i);
    if (now.w === before.w && now.h === before.h) return;
    layout();
    refit();
    syncThumbAspect(i);
  };
}

/**
 * Follows a Document whose page sizes arrive after opening (a PDF's pages other than the
 * first): the pages are laid out again once per frame while sizes arrive.
 */
export function followPageSizes(doc, isShown) {
  if (!doc.onPageSize) return;
  const changed = new Set();
  doc.onPageSize((i) => {
    if (!changed.size) requestAnimationFrame(() => relayout(changed, isShown));
    changed.add(i);
  });
}

function relayout(changed, isShown) {
  const pages = [...changed];
  changed.clear();
  if (!isShown()) return;
  layout();
  refit();
  for (const i of pages) syncThumbAspect(i);
}
