// The PDF adapter: a PDF Document behind the engine interface. Pages are drawn on
// canvases through PDF.js; a cancelled render cancels the library's render task. Page
// sizes other than page 1's are estimates until the background reading learns them.
import { throwIfAborted } from './interface.js';
import { outlineEntries } from './outline-entries.js';

const CAPABILITIES = Object.freeze({ pageText: true, textLayer: true, exactSource: true, outline: true });
// Drawings for the screen stay within the canvas limits; export and print get what they ask.
const CAPPED = new Set(['screen', 'thumbnail']);

/** The engine of an open PDF Document; `pdf` is the loaded PDF module, `bytes` the file. */
export function pdfEngine(pdf, doc, bytes) {
  const size = (index) => {
    const entry = doc.pages[index];
    return { w: entry.w, h: entry.h, known: !!doc.known[index] };
  };

  async function render(index, { purpose = 'screen', scale = 96 / 25.4, rotation = 0, pixelRatio = 1, signal, waitedFor } = {}) {
    throwIfAborted(signal);
    const pxPerPt = scale * pdf.PT2MM * pixelRatio;
    const options = { pxPerPt, extraRotation: rotation, capped: CAPPED.has(purpose), signal, waitedFor };
    const canvas = pdf.asPageCanvas(await pdf.drawPdfPage(doc, index, options));
    canvas.dataset.page = String(index);
    canvas.dataset.scale = String(scale);
    canvas.dataset.rotation = String(rotation);
    // The text layer and find read a drawn page's text next: asked for now, it comes before
    // the worker turns to the next page.
    if (purpose === 'screen') pdf.pageTextContent(doc, index).catch(() => {});
    return canvas;
  }

  return {
    format: 'PDF',
    capabilities: CAPABILITIES,
    pageCount: doc.pages.length,
    pageSize: size,
    async pageSizeKnown(index) {
      await pdf.pageSizeKnown(doc, index);
      return size(index);
    },
    onPageSize: (listener) => doc.onPageSize(listener),
    render,
    pageText: (index, options) => pdf.pdfPageText(doc, index, options),
    textReader: () => pdf.openTextReader(doc, bytes),
    textLayer: (index, { width, rotation = 0 }) => pdf.renderPdfTextLayer(doc, index, width, rotation),
    outline: async () => outlineEntries(await pdf.getPdfOutline(doc)),
    properties: async () => pdf.pdfProperties(doc),
    sourceBytes: () => bytes,
    meta: { title: String(doc.meta?.Title ?? ''), author: String(doc.meta?.Author ?? ''), drawnWith: 'pdf.js' },
    activate() {},
    release() {},
    destroy: () => doc.destroy(),
    doc,
  };
}
