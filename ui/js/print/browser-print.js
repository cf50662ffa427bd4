// Printing without the desktop host: the same prepared pages, shown only in print, and
// the browser's own print dialog.
import { preparePages } from './prepare.js';
import { mountPrintSheets } from './print-dom.js';

/**
 * Prepares the pages of `source`, puts them into the print-only part of the document and
 * calls `print()` (the window's by default). Resolves with "printed" once the dialog has
 * closed (a browser does not say whether it printed).
 */
export async function printInBrowser(source, { twoUp = false, signal, onProgress, onPrepared = () => {}, print = () => window.print() } = {}) {
  const pages = [];
  await preparePages(source, { signal, onProgress, deliver: (page) => { pages.push(page); } });
  const dispose = await mountPrintSheets(pages, twoUp);
  onPrepared();
  try {
    await print();
  } finally {
    dispose();
  }
  return 'printed';
}
