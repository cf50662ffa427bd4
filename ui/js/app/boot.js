// Start-up: bindings, persisted state, theme, the recent list, then the documents to open.
import { state } from './state.js';
import { hasHost, canListen, listen, invoke, loadState } from './bridge.js';
import { statusInfoHtml, updateStatusLive, syncToolbarEnabled } from './status.js';
import { renderRecent } from './recent.js';
import { openByPath } from './opening.js';
import { bind } from './input.js';
import { initTooltips } from './tooltips.js';
import { applyTheme, watchSystemTheme } from './theme.js';
import { installDebug } from './debug.js';
import { registerViewerActions } from './viewer-actions.js';
import { bindChrome } from './chrome.js';
import { forwardDrawingTraces } from './trace-events.js';
import { initSignaturePanel } from './signature-panel.js';
import { initTrustedRootsSettings } from './trusted-roots.js';
import { VERSION } from '../app-identity.js';
import { initFind } from './find-wiring.js';
import { takeHandOvers, takeStartupFile } from './first-answers.js';
import { warmUpEnginesWhenIdle } from './idle-warm-up.js';
import { bindPlaces } from './places.js';

/** The pending jump of the `page` query parameter: page − 1 when it is an integer > 0. */
export function jumpFromQuery(value) {
  if (value == null || !/^\s*[+-]?\d+\s*$/.test(value)) return null;
  const n = parseInt(value, 10);
  return n > 0 ? n - 1 : null;
}

/** Opens the files handed over before the page was up, then the start-up file, in that order. */
async function openHostDocuments() {
  if (!hasHost()) return;
  // Documents handed over later open in the running window: their engines wait ready.
  warmUpEnginesWhenIdle();
  // Asked for by the first script; its bytes are already on their way.
  const startup = Promise.resolve(takeStartupFile() ?? invoke('startup_file')).catch(() => null);
  if (canListen()) {
    // Taken by the first script, which listened from the start: no round trip here.
    const early = Promise.resolve(takeHandOvers()).catch(() => null);
    try {
      await listen('open-file', (payload) => {
        const path = typeof payload === 'string' ? payload : payload?.payload;
        if (path) openByPath(path);
        invoke('take_pending_files').catch(() => {});
      });
      const handOvers = await early;
      const { pending, handed } = handOvers ? handOvers() : { pending: await invoke('take_pending_files'), handed: [] };
      const paths = new Set([...(Array.isArray(pending) ? pending : []), ...handed]);
      for (const p of paths) if (p) openByPath(p);
      // A path that came as an event may still wait in the host's list, which would open it again at the next start.
      if (handed.length) invoke('take_pending_files').catch(() => {});
    } catch {
      // the empty card stays usable
    }
  }
  const path = await startup;
  if (path) openByPath(path);
}

/** The build's version wherever the page names it: the title (which the about block reads) and the start card. */
function showVersion() {
  document.title = `Lumvo v${VERSION}`;
  for (const el of document.querySelectorAll('.empty-ver, #setVer')) el.textContent = `v${VERSION}`;
}

export async function boot() {
  showVersion();
  registerViewerActions();
  bindChrome();
  forwardDrawingTraces();
  installDebug();
  bind();
  initFind();
  initSignaturePanel();
  initTrustedRootsSettings();
  initTooltips();
  bindPlaces();
  await loadState();
  applyTheme(state.theme);
  watchSystemTheme();
  renderRecent();
  statusInfoHtml('');
  updateStatusLive();
  syncToolbarEnabled();

  const params = new URLSearchParams(location.search);
  const src = params.get('src');
  if (src) {
    // the document the query names opens at the page it asks for, else at its start
    state._jumpTo = jumpFromQuery(params.get('page')) ?? 0;
    openByPath(src);
    return;
  }
  await openHostDocuments();
}
