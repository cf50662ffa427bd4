// Printing through the desktop host: the prepared pages go to the host one at a time (it
// keeps them in a private folder on disk), then the host shows the system's print dialog.
import { preparePages } from './prepare.js';

function base64Of(blob) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result).slice(String(reader.result).indexOf(',') + 1));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(blob);
  });
}

/**
 * Prepares the pages of `source`, hands them to the host and prints them. Resolves with
 * "printed" or "cancelled" (the dialog's answer); rejects with an AbortError when `signal`
 * fires while pages are prepared. `onPrepared` runs when the last page has gone to the host.
 * `document` is the path of the document printed: printing to a file proposes a PDF beside it.
 */
export async function printWithHost(invoke, source, { title = '', document = '', twoUp = false, current = 0, signal, onProgress, onPrepared = () => {} } = {}) {
  const job = await invoke('print_begin', {});
  try {
    await preparePages(source, {
      signal,
      onProgress,
      deliver: async ({ blob, widthMm, heightMm }) => {
        await invoke('print_page', { job, data: await base64Of(blob), widthMm, heightMm });
      },
    });
  } catch (err) {
    invoke('print_cancel', { job }).catch(() => {});
    throw err;
  }
  onPrepared();
  return invoke('print_run', { job, title, twoUp, current, document });
}
