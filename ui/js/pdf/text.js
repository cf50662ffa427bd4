// A page's text: the whole text joined (for copying) and the selectable text layer
// laid over the page canvas.
import { loadedPdfJs } from './loader.js';
import { ownRotation, pageProxy, PT2MM } from './document.js';
import { throwIfAborted } from '../engine/interface.js';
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

const round3 = (v) => Math.round(v * 1000) / 1000;

/** a · b for matrices [a b c d e f] (b applied first). */
function multiply([a, b, c, d, e, f], [A, B, C, D, E, F]) {
  return [a * A + c * B, b * A + d * B, a * C + c * D, b * C + d * D, a * E + c * F + e, b * E + d * F + f];
}

// Wide characters (CJK, full-width forms) take a whole em; others about half of one.
const WIDE = /[\u1100-\u11ff\u2e80-\ua4cf\uac00-\ud7af\uf900-\ufaff\ufe30-\ufe4f\uff00-\uff60\uffe0-\uffe6]/;
const unitWeight = (ch) => (WIDE.test(ch) ? 1 : 0.55);

/**
 * One text item as a run: the item's advance shared out over its characters (the library
 * gives no per-glyph widths), each character's box the axis-aligned box of its em box.
 */
function itemRun(item, style, frame) {
  const tx = multiply(frame, item.transform);
  const vertical = Boolean(style?.vertical);
  const fontSize = Math.hypot(tx[2], tx[3]);
  let angle = Math.atan2(tx[1], tx[0]);
  if (vertical) angle += Math.PI / 2;
  const along = [Math.cos(angle), Math.sin(angle)];
  const up = [Math.sin(angle), -Math.cos(angle)];
  const ascent = style?.ascent || (style?.descent ? 1 + style.descent : 0.8);
  const length = (vertical ? item.height : item.width) * frame.scale;
  const str = item.str;
  const weights = Array.from(str, unitWeight);
  const total = weights.reduce((a, b) => a + b, 0) || 1;
  const chars = [];
  let offset = 0;
  for (const w of weights) {
    const u0 = (offset / total) * length;
    const u1 = ((offset + w) / total) * length;
    offset += w;
    const corners = [[u0, ascent], [u1, ascent], [u1, ascent - 1], [u0, ascent - 1]].map(([u, v]) => [
      tx[4] + along[0] * u + up[0] * v * fontSize,
      tx[5] + along[1] * u + up[1] * v * fontSize,
    ]);
    const xs = corners.map((p) => p[0]);
    const ys = corners.map((p) => p[1]);
    const x = Math.min(...xs);
    const y = Math.min(...ys);
    chars.push({ x: round3(x), y: round3(y), w: round3(Math.max(...xs) - x), h: round3(Math.max(...ys) - y) });
  }
  const deg = (((angle * 180) / Math.PI) % 360 + 360) % 360;
  return { str, chars, angle: Math.round(deg * 100) / 100 % 360, vertical, fontSize: round3(fontSize) };
}

/** The page's text runs with character boxes (see `PageText` in engine/interface.js). */
export async function pdfPageText(doc, index, { signal } = {}) {
  throwIfAborted(signal);
  const proxy = await pageProxy(doc, index);
  throwIfAborted(signal);
  const content = await proxy.getTextContent();
  throwIfAborted(signal);
  // Millimetres, origin top left, y down, the page's own rotation applied (its frame as shown unturned).
  const viewport = proxy.getViewport({ scale: PT2MM, rotation: ownRotation(proxy) });
  const frame = Object.assign([...viewport.transform], { scale: PT2MM });
  const runs = [];
  for (const item of content.items) {
    if (typeof item.str !== 'string' || !item.str) continue;
    runs.push(itemRun(item, content.styles?.[item.fontName], frame));
  }
  return { runs };
}
