// Where each document was left: its page and zoom, by path, for the hundred most recently read
// (kept with the saved state, persist.js). A document opened again comes back there. A place
// is written a moment after the reading stops moving, and at once when its tab closes.
import { state } from './state.js';
import { bus } from './event-bus.js';
import { saveState } from './bridge.js';
import { withPlace } from './persist.js';

/** The reading rests this long before its place is written. */
const SAVE_DELAY_MS = 1000;
let saveTimer = 0;

/** The place remembered for a path, or null. */
export function placeFor(path) {
  return (path && state.places.find((p) => p.path === path)) || null;
}

function remember(viewer) {
  if (!viewer?.path || !viewer.engine || !viewer.placeTaken) return false;
  state.places = withPlace(state.places, { path: viewer.path, page: viewer.current, zoom: viewer.zoom, mode: viewer.mode });
  return true;
}

function saveSoon() {
  clearTimeout(saveTimer);
  saveTimer = setTimeout(() => { saveTimer = 0; saveState(); }, SAVE_DELAY_MS);
}

/**
 * Takes the viewer (its document just laid out) to its remembered place; from then on its
 * moves are remembered. A page asked for at start-up (`jump`, the page's query) wins: the
 * document then opens as asked, not as it was left.
 */
export function restorePlace(viewer, place, { jump = null } = {}) {
  if (place && jump === null) {
    if (place.mode === 'fitPage') viewer.fitPage();
    else if (place.mode === 'custom') viewer.setZoom(place.zoom, 'custom');
    if (place.page > 0 && place.page < viewer.pageCount) viewer.goPage(place.page, { smooth: false });
  }
  viewer.placeTaken = true;
}

export function bindPlaces() {
  const moved = ({ viewer }) => { if (remember(viewer)) saveSoon(); };
  bus.on('pagechanging', moved);
  bus.on('scalechanging', moved);
  bus.on('viewerclosing', ({ viewer }) => {
    if (!remember(viewer)) return;
    clearTimeout(saveTimer);
    saveState();
  });
  window.addEventListener('pagehide', () => {
    if (!saveTimer) return;
    clearTimeout(saveTimer);
    saveState();
  });
}
