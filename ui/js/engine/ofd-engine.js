// The OFD adapter: an OFD Document behind the engine interface. Pages are drawn as SVG
// (vector at any zoom), for every purpose; a page's own size is learnt when it is drawn
// or asked for.
import { throwIfAborted } from './interface.js';
import { listenerSet } from './listeners.js';
import { outlineEntries } from './outline-entries.js';

const CAPABILITIES = Object.freeze({ pageText: true, signatures: true, outline: true, vectorDrawing: true, textLayer: true });

/** The engine of an open OFD Document; `ofd` is the loaded OFD module, `bytes` the file. */
export function ofdEngine(ofd, doc, bytes) {
  const count = doc.pages.length;
  const known = new Uint8Array(count).fill(1, 0, Math.min(count, ofd.PAGES_READ_AT_OPEN));
  const sizeListeners = listenerSet();
  const size = (index) => ({ ...ofd.pageSizeMM(doc, index), known: !!known[index] });

  const learnt = (index) => {
    if (known[index]) return;
    known[index] = 1;
    sizeListeners.emit(index);
  };

  return {
    format: 'OFD',
    capabilities: CAPABILITIES,
    pageCount: count,
    pageSize: size,
    async pageSizeKnown(index) {
      if (!known[index]) {
        await ofd.readPageArea(doc, index);
        learnt(index);
      }
      return size(index);
    },
    onPageSize: (listener) => sizeListeners.add(listener),
    async render(index, { rotation = 0, signal } = {}) {
      throwIfAborted(signal);
      const svg = await ofd.renderPage(doc, index, rotation, { signal });
      learnt(index);
      return svg;
    },
    pageText: (index, options) => ofd.ofdPageText(doc, index, options),
    outline: async () => outlineEntries(doc.outline),
    sourceBytes: () => bytes,
    meta: { title: doc.docInfo?.title || '', author: doc.docInfo?.author || '' },
    activate: () => ofd.activateDocument(doc),
    release: () => ofd.setAsideDocument(doc),
    destroy: async () => ofd.releaseDocument(doc),
    doc,
  };
}
