// Module `pdf`: PDF files as Documents, drawn, read and outlined through PDF.js, which
// is loaded on first use. This is the only module that talks to PDF.js.
export { PT2MM, parsePdf, pageSizeKnown, MSG_ENCRYPTED, MSG_PARSE_PREFIX, MSG_OPEN_CANCELLED } from './pdf/document.js';
export { MAX_CANVAS_SIDE, MAX_CANVAS_PIXELS, absoluteRotation, asPageCanvas, drawPdfPage, renderPdfPage, renderPdfPageToCanvas } from './pdf/render.js';
export { getPdfText, renderPdfTextLayer, pdfPageText } from './pdf/text.js';
export { pageTextContent } from './pdf/text-content.js';
export { openTextReader } from './pdf/text-reader.js';
export { getPdfOutline } from './pdf/outline.js';
export { pdfProperties } from './pdf/properties.js';
export { loadPdfJs, MSG_LIB_MISSING, MSG_LIB_BROKEN } from './pdf/loader.js';

/** Releases a PDF Document's library document; never fails. */
export function destroy(doc) {
  return doc?.destroy ? doc.destroy() : Promise.resolve();
}
