// Reading the text of every page of a long PDF for a search. The document's own worker
// reads one page's text at a time and draws as well, and it alone would set the pace on a
// machine with a second core idle: the reader opens the file a second time in a worker of
// its own, and the two share the pages as each becomes free. The second worker holds its
// own copy of the file and of what it parses; it ends when the reader is closed.
import { isAbort, throwIfAborted } from '../engine/interface.js';
import { loadingTask } from './document.js';
import { loadedPdfJs } from './loader.js';
import { pageRuns, pdfPageText } from './text.js';
import { readTextContent } from './text-content.js';

/** Documents of this many pages or fewer are read by their own worker alone, as on one core. */
export const SECOND_WORKER_MIN_PAGES = 50;
// Pages the second worker has in hand at once: one read while the next one's request waits.
const SECOND_AT_ONCE = 2;

/**
 * A reader of the pages' text of `doc` (the file's bytes are `bytes`, not taken over):
 * `{ pageText(index, { signal }) → Promise<PageText>, close(), ready }`, the same runs as
 * pdfPageText whichever worker read them; `ready` resolves once the second worker has the
 * file open (or could not open it), the document's own worker reading every page till then.
 */
export function openTextReader(doc, bytes) {
  const lib = loadedPdfJs();
  const cores = globalThis.navigator?.hardwareConcurrency ?? 2;
  if (!lib || !bytes || doc.needsPassword || doc.pages.length <= SECOND_WORKER_MIN_PAGES || cores < 2) {
    return { pageText: (index, options) => pdfPageText(doc, index, options), close() {}, ready: Promise.resolve() };
  }
  const task = loadingTask(lib, bytes.slice(), { ownWorker: true });
  let second = null;
  let inHand = 0;
  let closed = false;
  const ready = task.promise.then((pdf) => { if (!closed) second = pdf; }, () => {});

  async function readSecond(index, signal) {
    inHand += 1;
    try {
      const proxy = await second.getPage(index + 1);
      throwIfAborted(signal);
      const content = await readTextContent(proxy);
      throwIfAborted(signal);
      return { runs: pageRuns(proxy, content) };
    } catch (err) {
      if (isAbort(err) || signal?.aborted) throw err;
      return pdfPageText(doc, index, { signal }); // the document's own worker tries it too
    } finally {
      inHand -= 1;
    }
  }

  return {
    pageText(index, { signal } = {}) {
      throwIfAborted(signal);
      // A page whose text the document holds (drawn or being drawn) is not read again.
      const held = doc.textContents?.has(index);
      if (second && !closed && !held && inHand < SECOND_AT_ONCE) return readSecond(index, signal);
      return pdfPageText(doc, index, { signal });
    },
    close() {
      if (closed) return;
      closed = true;
      second = null;
      task.destroy().catch(() => {});
    },
    ready,
  };
}
