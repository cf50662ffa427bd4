// Opening bytes as a DocumentEngine (ui/js/engine/interface.js) over the format modules.
// This is the shell's one place that knows the formats: the viewer only ever sees the engine.
// Beyond the interface, engines with `capabilities.textLayer` offer
// `textLayer(index, {width, rotation})` → {layer, hasText}: the selectable text over a drawing.
import { loadEngines } from './engines.js';
import { throwIfAborted } from '../engine/interface.js';

const A4 = { w: 210, h: 297 };

function sizeListeners() {
  const listeners = new Set();
  return {
    on(fn) {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },
    tell(index) {
      for (const fn of [...listeners]) fn(index);
    },
  };
}

function entrySize(doc, i) {
  const entry = doc.pages[i];
  if (entry?.w) return { w: entry.w, h: entry.h, known: true };
  return { w: doc.pageW || A4.w, h: doc.pageH || A4.h, known: true };
}

/** Calls `draw`, then tells the size listeners when drawing taught the page's own size. */
async function drawnWithSize(doc, index, sizes, signal, draw) {
  throwIfAborted(signal);
  const before = entrySize(doc, index);
  const node = await draw();
  throwIfAborted(signal);
  const after = entrySize(doc, index);
  if (after.w !== before.w || after.h !== before.h) sizes.tell(index);
  return node;
}

function common(doc, bytes, sizes) {
  return {
    doc,
    pageCount: doc.pages.length,
    pageSize: (i) => entrySize(doc, i),
    pageSizeKnown: async (i) => entrySize(doc, i),
    onPageSize: (fn) => sizes.on(fn),
    sourceBytes: () => bytes,
  };
}

function pdfEngine(pdf, doc, bytes) {
  const sizes = sizeListeners();
  const base = common(doc, bytes, sizes);
  const cssWidth = (i, scale, rotation) => {
    const { w, h } = base.pageSize(i);
    return Math.max(80, Math.round((rotation % 180 ? h : w) * scale));
  };
  return {
    ...base,
    format: 'PDF',
    capabilities: { textLayer: true, pageText: true, exactSource: true, outline: true },
    meta: { title: String(doc.meta?.Title ?? '') },
    render(i, { scale, rotation = 0, pixelRatio = 1, signal }) {
      return drawnWithSize(doc, i, sizes, signal, () => pdf.renderPdfPage(doc, i, cssWidth(i, scale, rotation), pixelRatio, rotation));
    },
    textLayer: (i, { width, rotation = 0 }) => pdf.renderPdfTextLayer(doc, i, width, rotation),
    async pageText(i, { signal } = {}) {
      throwIfAborted(signal);
      const str = await pdf.getPdfText(doc, i);
      return { runs: str ? [{ str, chars: [], angle: 0, vertical: false, fontSize: 0 }] : [] };
    },
    outline: () => pdf.getPdfOutline(doc),
    activate() {},
    release() {},
    destroy: () => Promise.resolve(doc.destroy?.()).catch(() => {}),
  };
}

function ofdEngine(ofd, doc, bytes) {
  const sizes = sizeListeners();
  return {
    ...common(doc, bytes, sizes),
    format: 'OFD',
    capabilities: { signatures: true, outline: true, vectorDrawing: true },
    meta: { title: '' },
    render(i, { rotation = 0, signal }) {
      return drawnWithSize(doc, i, sizes, signal, () => ofd.renderPage(doc, i, rotation));
    },
    pageText: async () => ({ runs: [] }),
    outline: async () => doc.outline || [],
    activate: () => ofd.activateDocument?.(doc),
    release() {},
    destroy: async () => ofd.releaseDocument?.(doc),
  };
}

/** Parses bytes of the given kind ("ofd" or "pdf") into an engine; rejects with the parser's message. */
export async function openEngine(bytes, kind) {
  const { ofd, pdf } = await loadEngines();
  const own = bytes.slice();
  if (kind === 'pdf') return pdfEngine(pdf, await pdf.parsePdf(own), bytes);
  const doc = await ofd.parseOfd(own);
  doc.kind = 'ofd';
  return ofdEngine(ofd, doc, bytes);
}
