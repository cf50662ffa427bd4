// Started beside the viewer's first script: when the program was started with a PDF (by
// its name), or a later launch hands one over, PDF.js and its worker start loading at once,
// while the viewer's own modules load and the file is read, instead of after the bytes
// have arrived. A wrong guess costs an idle worker; the document still opens by content.
import { loadPdfJs, sharedPdfWorker } from './loader.js';

/** Whether a path names a PDF (by its name alone). */
export const looksLikePdf = (path) => typeof path === 'string' && /\.pdf$/i.test(path);

/** Loads the library and starts the shared worker; never fails. */
export function warmUpPdf() {
  return loadPdfJs().then(sharedPdfWorker).catch(() => {});
}

const host = globalThis.HostBridge;
const src = new URLSearchParams(globalThis.location?.search || '').get('src');
if (src) {
  // A page opened on one document leaves the host's documents alone.
  if (looksLikePdf(src)) warmUpPdf();
} else if (host && typeof host.invoke === 'function') {
  host.invoke('startup_file').then((path) => looksLikePdf(path) && warmUpPdf(), () => {});
  host.listen?.('open-file', (payload) => {
    const path = typeof payload === 'string' ? payload : payload?.payload;
    if (looksLikePdf(path)) warmUpPdf();
  });
}
