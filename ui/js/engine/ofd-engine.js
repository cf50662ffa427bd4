// The OFD adapter: an OFD Document behind the engine interface. Pages are drawn as SVG
// (vector at any zoom) for the screen and thumbnails, and as a canvas on white for export
// and print (the exporter's raster of the same drawing); a page's own size is learnt when it
// is drawn or asked for.
import { throwIfAborted } from './interface.js';
import { listenerSet } from './listeners.js';
import { outlineEntries } from './outline-entries.js';

const RASTER_PURPOSES = new Set(['export', 'print']);

/** The page as a canvas on white at `scale` pixels per millimetre (the exporter loads on first use). */
async function rasterPage(ofd, doc, index, { scale, rotation, signal }) {
  const { ofdPageCanvas } = await import('../exporter/rasterize.js');
  throwIfAborted(signal);
  const canvas = await ofdPageCanvas(doc, index, scale / ofd.MM2PX, rotation);
  throwIfAborted(signal);
  return canvas;
}

/** The properties of an OFD Document (see DocumentProperties in interface.js). */
function ofdProperties(info = {}) {
  return {
    version: [info.version, info.docType && info.docType !== 'OFD' ? `（${info.docType}）` : ''].join(''),
    title: info.title,
    author: info.author,
    subject: info.subject,
    keywords: (info.keywords ?? []).join('；'),
    creator: [info.creator, info.creatorVersion].filter(Boolean).join(' '),
    producer: '',
    created: info.date,
    modified: info.modDate,
    extra: [['摘要', info.abstract], ['文档用途', info.docUsage], ['文档标识', info.docId]].filter(([, v]) => v),
    custom: info.custom ?? [],
  };
}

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
    async render(index, { purpose = 'screen', scale = ofd.MM2PX, rotation = 0, pixelRatio = 1, signal, waitedFor } = {}) {
      throwIfAborted(signal);
      const drawn = RASTER_PURPOSES.has(purpose)
        ? await rasterPage(ofd, doc, index, { scale: scale * pixelRatio, rotation, signal })
        : await ofd.renderPage(doc, index, rotation, { signal, waitedFor });
      learnt(index);
      return drawn;
    },
    pageText: (index, options) => ofd.ofdPageText(doc, index, options),
    outline: async () => outlineEntries(await ofd.readOutline(doc)),
    properties: async () => ofdProperties(doc.docInfo),
    sourceBytes: () => bytes,
    meta: {
      title: doc.docInfo?.title || '',
      author: doc.docInfo?.author || '',
      fonts: [...doc.fonts.values()],
      get fontWarnings() { return [...doc.fontWarnings]; },
      notes: [...(doc.notes ?? [])],
    },
    warnings: () => ofd.trustWarnings(doc),
    // its fonts stay in the page while it is open (each Document's families are its own)
    activate() {},
    release() {},
    destroy: async () => ofd.releaseDocument(doc),
    doc,
  };
}
