// Keeping the page being read in place while the layout changes under it (a page turned,
// the zoom refitted): the same page, at the same share of its height, stays at the top.
import { state } from '../state.js';
import { $ } from '../dom.js';

function pageHeight(i) {
  return state.pageEls[i]?.offsetHeight || 1;
}

/** Runs `change`, then scrolls back to the page and the share of it that was at the top before. */
export function keepPageInPlace(change) {
  const stage = $('stage');
  const index = state.current;
  const top = state.pageTops[index];
  const offset = top === undefined ? 0 : stage.scrollTop - top;
  const share = offset / pageHeight(index);
  change();
  const newTop = state.pageTops[index];
  if (newTop === undefined) return;
  // the margin above a page stays as it was; a place inside it keeps its share of the height
  stage.scrollTop = Math.max(0, newTop + (offset < 0 ? offset : share * pageHeight(index)));
}
