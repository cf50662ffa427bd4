// Starts loading the engine that a document will need, judged by its name, before its bytes
// have arrived: PDF.js and its worker for a PDF, the OFD reader's modules for an OFD. A wrong
// guess costs an idle load; the document still opens by its content.
import { warmUpPdf } from '../pdf/warm-up.js';

const WARM_UPS = {
  pdf: warmUpPdf,
  ofd: () => import('../ofd.js').catch(() => {}),
};

/** Starts the engine of `path`'s kind loading; a name of no known kind starts nothing. */
export function warmUpFor(path) {
  const kind = typeof path === 'string' ? /\.(pdf|ofd)$/i.exec(path)?.[1].toLowerCase() : null;
  if (kind) WARM_UPS[kind]();
}
