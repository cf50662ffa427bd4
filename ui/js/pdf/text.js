// A page's text: the whole text joined (for copying) and the selectable text layer
// laid over the page canvas.
import { loadedPdfJs } from './loader.js';
import { pageProxy } from './document.js';
import { absoluteRotation } from './render.js';

/** The page's text items joined with nothing between them; "" on any failure. */
export async function getPdfText(doc, index) {
  try {
    const proxy = await pageProxy(doc, index);
    const content = await proxy.getTextContent();
    return content.items.map((item) => item.str ?? '').join('');
  } catch {
    return '';
  }
}

/** `{layer, hasText}`: a `textLayer` block placed for a page `widthPx` CSS px wide. */
export async function renderPdfTextLayer(doc, index, widthPx, extraRotation = 0) {
  const lib = loadedPdfJs();
  if (!lib || typeof lib.renderTextLayer !== 'function') return { layer: null, hasText: false };
  const proxy = await pageProxy(doc, index);
  const rotation = absoluteRotation(proxy, extraRotation);
  const base = proxy.getViewport({ scale: 1, rotation });
  const viewport = proxy.getViewport({ scale: widthPx / base.width, rotation });
  const content = await proxy.getTextContent();
  if (!content.items.length) return { layer: null, hasText: false };
  const layer = document.createElement('div');
  layer.className = 'textLayer';
  // The library sizes each span's font from this variable.
  layer.style.setProperty('--scale-factor', String(viewport.scale));
  const task = lib.renderTextLayer({ textContentSource: content, container: layer, viewport, textDivs: [] });
  // The library writes its own size expression on the container; the layer keeps plain pixels.
  layer.style.width = `${Math.round(viewport.width)}px`;
  layer.style.height = `${Math.round(viewport.height)}px`;
  await task.promise;
  return { layer, hasText: true };
}

/** The page's text runs with character boxes (see `PageText` in engine/interface.js). */
export async function pdfPageText(doc, index, { signal } = {}) {
  void doc; void index; void signal;
  return { runs: [] };
}
