// A page's text: the whole text joined (for copying) and the selectable text layer
// laid over the page canvas.
import { loadedPdfJs } from './loader.js';
import { ownRotation, pageProxy, PT2MM } from './document.js';
import { throwIfAborted } from '../engine/interface.js';
import { absoluteRotation } from './render.js';
import { pageTextContent } from './text-content.js';

/** The page's text items joined with nothing between them; "" on any failure. */
export async function getPdfText(doc, index) {
  try {
    const content = await pageTextContent(doc, index);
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
  const content = await pageTextContent(doc, index);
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

/** Wide characters (CJK, full-width forms) take a whole em; others about half of one. */
function unitWeight(code) {
  const wide = (code >= 0x1100 && code <= 0x11ff) || (code >= 0x2e80 && code <= 0xa4cf) || (code >= 0xac00 && code <= 0xd7af)
    || (code >= 0xf900 && code <= 0xfaff) || (code >= 0xfe30 && code <= 0xfe4f) || (code >= 0xff00 && code <= 0xff60)
    || (code >= 0xffe0 && code <= 0xffe6);
  return wide ? 1 : 0.55;
}

/**
 * The boxes of a run's characters `from` to `to` (end excluded): the run's advance shared
 * out over them (the library gives no per-glyph widths). The box of a turned em box is
 * found per axis: the part along the baseline and the part across it each add their own
 * least and greatest values.
 */
function charBoxes(str, { origin, cos, sin, across, length }, from = 0, to = str.length) {
  let total = 0;
  let offset = 0;
  for (let k = 0; k < str.length; k++) {
    const w = unitWeight(str.charCodeAt(k));
    total += w;
    if (k < from) offset += w;
  }
  const [ax0, ax1, ay0, ay1] = across;
  const out = new Array(to - from);
  for (let k = from; k < to; k++) {
    const w = unitWeight(str.charCodeAt(k));
    const u0 = (offset / total) * length;
    const u1 = ((offset + w) / total) * length;
    offset += w;
    const bx0 = Math.min(cos * u0, cos * u1);
    const bx1 = Math.max(cos * u0, cos * u1);
    const by0 = Math.min(sin * u0, sin * u1);
    const by1 = Math.max(sin * u0, sin * u1);
    out[k - from] = {
      x: round3(origin[0] + bx0 + ax0), y: round3(origin[1] + by0 + ay0),
      w: round3(bx1 + ax1 - bx0 - ax0), h: round3(by1 + ay1 - by0 - ay0),
    };
  }
  return out;
}

const span = (a, b) => (a < b ? [a, b] : [b, a]);

/** The geometry of a text item on the page: where its baseline starts and goes, and its em box across it. */
function itemGeometry(item, style, frame) {
  const tx = multiply(frame, item.transform);
  const vertical = Boolean(style?.vertical);
  const fontSize = Math.hypot(tx[2], tx[3]);
  let angle = Math.atan2(tx[1], tx[0]);
  if (vertical) angle += Math.PI / 2;
  const [cos, sin] = [Math.cos(angle), Math.sin(angle)];
  const ascent = style?.ascent || (style?.descent ? 1 + style.descent : 0.8);
  // across the baseline: from the ascent above it to the descent below ("up" is (sin, −cos))
  const across = [
    ...span(sin * ascent * fontSize, sin * (ascent - 1) * fontSize),
    ...span(-cos * ascent * fontSize, -cos * (ascent - 1) * fontSize),
  ];
  const deg = (((angle * 180) / Math.PI) % 360 + 360) % 360;
  return {
    origin: [tx[4], tx[5]], cos, sin, across, length: (vertical ? item.height : item.width) * frame.scale,
    angle: Math.round(deg * 100) / 100 % 360, vertical, fontSize: round3(fontSize),
  };
}

/**
 * One text item as a run. Find reads most runs' text only, so the geometry and the
 * character boxes are worked out when first read; a run is one small object, its
 * properties read through the class.
 */
class PdfRun {
  constructor(item, style, frame) {
    this.str = item.str;
    this.item = item;
    this.style = style;
    this.frame = frame;
    this.geometry = null;
    this.boxes = null;
  }

  get placed() { return (this.geometry ||= itemGeometry(this.item, this.style, this.frame)); }

  get chars() { return (this.boxes ||= charBoxes(this.str, this.placed)); }

  charBox(k) { return this.boxes ? this.boxes[k] : charBoxes(this.str, this.placed, k, k + 1)[0]; }

  get angle() { return this.placed.angle; }

  get vertical() { return this.placed.vertical; }

  get fontSize() { return this.placed.fontSize; }
}

/** The page's text runs with character boxes (see `PageText` in engine/interface.js). */
export async function pdfPageText(doc, index, { signal } = {}) {
  throwIfAborted(signal);
  const [proxy, content] = await Promise.all([pageProxy(doc, index), pageTextContent(doc, index)]);
  throwIfAborted(signal);
  return { runs: pageRuns(proxy, content) };
}

/** The runs of a page's text content; `proxy` is the page's handle. */
export function pageRuns(proxy, content) {
  // Millimetres, origin top left, y down, the page's own rotation applied (its frame as shown unturned).
  const viewport = proxy.getViewport({ scale: PT2MM, rotation: ownRotation(proxy) });
  const frame = Object.assign([...viewport.transform], { scale: PT2MM });
  const runs = [];
  for (const item of content.items) {
    if (typeof item.str !== 'string' || !item.str) continue;
    runs.push(new PdfRun(item, content.styles?.[item.fontName], frame));
  }
  return runs;
}
