// Navigation, the spread toggle, the page UI and current-page tracking while scrolling.
import { state } from '../state.js';
import { $, revealWithin } from '../dom.js';
import { saveState } from '../bridge.js';
import { updateStatusLive, syncToolbarEnabled } from '../status.js';
import { syncOutlineUi } from '../outline.js';
import { layout } from './layout.js';
import { pageAt } from './geometry.js';
import { ensureVisible, freeFarPages } from './render.js';
import { fitWidth } from './zoom.js';

export const PROBE_LINE = 0.32;
const TOP_MARGIN = 16;
/** Jumps over more pages than this land at once; shorter ones scroll smoothly. */
export const SMOOTH_JUMP_PAGES = 3;

export function goPage(i) {
  const doc = state.doc;
  if (!doc) return;
  const n = doc.pages.length;
  let index = Math.min(Math.max(Math.trunc(Number(i) || 0), 0), Math.max(n - 1, 0));
  if (state.spread) index -= index % 2;
  const far = Math.abs(index - state.current) > SMOOTH_JUMP_PAGES;
  $('stage').scrollTo({ top: Math.max(0, (state.pageTops[index] ?? 0) - TOP_MARGIN), behavior: far ? 'auto' : 'smooth' });
  state.current = index;
  syncPageUi();
}

export function syncPageUi() {
  syncToolbarEnabled();
  if (!state.doc) return;
  $('pageInput').value = String(state.current + 1);
  const list = $('railList');
  const cur = list.children[state.current];
  for (const t of list.querySelectorAll('.thumb.cur')) if (t !== cur) t.classList.remove('cur');
  if (cur && !cur.classList.contains('cur')) {
    cur.classList.add('cur');
    revealWithin($('rail'), cur); // the rail follows the page being read
  }
  syncOutlineUi();
  updateStatusLive();
}

export function applySpreadUi() {
  $('pages').classList.toggle('spread', !!state.spread);
  $('btnSpread').classList.toggle('active', !!state.spread);
  $('stMode').textContent = state.spread ? '双页' : '单页';
}

export function toggleSpread() {
  if (!state.doc) return;
  state.spread = !state.spread;
  saveState();
  applySpreadUi();
  const page = state.current;
  layout();
  fitWidth();
  goPage(page);
}

let framePending = false;

export function onScroll() {
  if (!state.doc || framePending) return;
  framePending = true;
  requestAnimationFrame(() => {
    framePending = false;
    if (!state.doc) return;
    const stage = $('stage');
    const index = pageAt(stage.scrollTop + PROBE_LINE * stage.clientHeight);
    if (index !== state.current) {
      state.current = index;
      syncPageUi();
    }
    updateStatusLive();
    freeFarPages();
    ensureVisible();
  });
}
