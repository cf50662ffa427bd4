// What the shell still takes from a format module directly, until it comes through the
// engine for every format (text layers and copying built on `pageText`): the selectable text
// over a PDF page, and a PDF page's text for copying. This is the one place where the shell
// names a format; other engines get no text layer, and copying says it cannot.

let pdf = null;
const pdfModule = async () => (pdf ??= await import('../pdf.js'));

/** Adds `textLayer(index, {width, rotation})` → {layer, hasText} to a PDF engine. */
export function withTextLayer(engine) {
  if (engine.textLayer || engine.format !== 'PDF' || !engine.capabilities?.textLayer) return engine;
  engine.textLayer = async (index, { width, rotation = 0 }) => (await pdfModule()).renderPdfTextLayer(engine.doc, index, width, rotation);
  return engine;
}

/** Whether a page's whole text can be copied from this engine. */
export function canCopyText(engine) {
  return engine.format === 'PDF';
}

/** A page's whole text for copying. */
export async function pageTextForCopy(engine, index) {
  return (await pdfModule()).getPdfText(engine.doc, index);
}
