// Starts loading the engine that a document will need, judged by its name, before its bytes
// have arrived: PDF.js and its worker for a PDF, the OFD reader's modules for an OFD. A wrong
// guess costs an idle load; the document still opens by its content.
import { warmUpPdf } from '../pdf/warm-up.js';

const WARM_UPS = {
  pdf: ({ pdfWorker }) => warmUpPdf(pdfWorker),
  ofd: () => import('../ofd.js').catch(() => {}),
};

/**
 * Asks the page to fetch all of an engine's modules at once: importing its entry alone
 * would fetch them one level of imports after another. The page's first script holds the
 * lists and does the asking (once per engine); a page without it only loads more slowly.
 */
function preloadModules(kind) {
  globalThis.__lumvoFirstRequests?.preloadEngine(kind);
}

/**
 * Starts the engine of `path`'s kind loading; a name of no known kind starts nothing.
 * `pdfWorker`: the library's worker the first script already started (see loader.js).
 */
export function warmUpFor(path, { pdfWorker = null } = {}) {
  const kind = typeof path === 'string' ? /\.(pdf|ofd)$/i.exec(path)?.[1].toLowerCase() : null;
  if (!kind) {
    pdfWorker?.port.terminate();
    return;
  }
  warmUpEngine(kind, { pdfWorker });
}

/** Starts the engine of a kind ('pdf' or 'ofd') loading; loading it again does nothing. */
export function warmUpEngine(kind, { pdfWorker = null } = {}) {
  if (!WARM_UPS[kind]) return;
  preloadModules(kind);
  WARM_UPS[kind]({ pdfWorker });
}
