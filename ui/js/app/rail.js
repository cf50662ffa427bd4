// The thumbnail rail panel: shown when the user wants it and a document is open. Its content
// is the active viewer's thumbnail list (viewer/rail-view.js).
import { state } from './state.js';
import { $ } from './dom.js';
import { saveState } from './bridge.js';
import { activeViewer } from './viewers.js';

const REFIT_DELAY_MS = 60;

function relayout() {
  const v = activeViewer();
  if (!v?.engine) return;
  v.refit();
  v.rail.layout();
  v.rail.markCurrent(v.current, v.current);
  v.refresh();
}

/** Shows the rail when the user wants it and a document is open. */
export function updateRailUi() {
  const rail = $('rail');
  const shown = !!(state.railOn && activeViewer()?.engine);
  const was = rail.classList.contains('on');
  rail.classList.toggle('on', shown);
  $('btnSide').classList.toggle('active', !!state.railOn);
  if (was !== shown) requestAnimationFrame(relayout);
}

/** The rail button: flips and stores the choice; works without a document too. */
export function toggleRail() {
  state.railOn = !state.railOn;
  updateRailUi();
  saveState();
  setTimeout(relayout, REFIT_DELAY_MS);
}
