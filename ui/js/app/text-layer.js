// The selectable text over a page drawn without one of its own (OFD): invisible text, one
// box per character where the engine placed it, in reading order, so that a mouse
// selection runs along the lines and copies the page's characters. Lines end in <br>
// (a line break when copied); a gap between two runs of a line copies as a space.
//
//
// `buildTextLayer(pageText, size, rotation)` → a `.textLayer` element laid out at
// 1 mm = MM2PX px for a page of `size` { w, h } mm (unturned) shown turned by `rotation`,
// or null when the page has no text; the page view scales it to the page's width.
// `withTextLayer(engine)` gives an engine with the `textLayer` capability but no text layer
// of its own one built from its `pageText`.
import { readingOrder } from '../find/reading-order.js';
import { displayRect } from '../find/highlights.js';

const MM2PX = 96 / 25.4;
const MEASURE_PX = 100;
const widths = new Map();
let measure = null;

/** The width of a character in the layer's font at 100 px. */
function naturalWidth(ch) {
  let w = widths.get(ch);
  if (w === undefined) {
    if (!measure) {
      measure = document.createElement('canvas').getContext('2d');
      measure.font = `${MEASURE_PX}px sans-serif`;
    }
    w = measure.measureText(ch).width || MEASURE_PX;
    widths.set(ch, w);
  }
  return w;
}

/** Characters of a run by UTF-16 unit index, a surrogate pair kept together at its first unit. */
function charsOf(str) {
  const out = [];
  let k = 0;
  for (const ch of str) {
    out.push({ ch, unit: k });
    k += ch.length;
  }
  return out;
}

function charSpan(text, box, frame) {
  const r = displayRect(box, frame.size, frame.rotation);
  const left = r.left * frame.width;
  const top = r.top * frame.height;
  const width = r.width * frame.width;
  const height = Math.max(0.5, r.height * frame.height);
  const span = document.createElement('span');
  span.textContent = text;
  span.style.left = `${left.toFixed(2)}px`;
  span.style.top = `${top.toFixed(2)}px`;
  span.style.fontSize = `${height.toFixed(2)}px`;
  const natural = (naturalWidth(text) * height) / MEASURE_PX;
  if (natural > 0 && width > 0) span.style.transform = `scaleX(${(width / natural).toFixed(4)})`;
  return span;
}

/** The text layer of a page (see the integration surface above), or null without text. */
export function buildTextLayer(pageText, size, rotation = 0) {
  const lines = readingOrder(pageText.runs);
  if (!lines.length) return null;
  const turned = rotation === 90 || rotation === 270;
  const width = (turned ? size.h : size.w) * MM2PX;
  const height = (turned ? size.w : size.h) * MM2PX;
  const frame = { size, rotation, width, height };
  const layer = document.createElement('div');
  layer.className = 'textLayer ofd-text-layer';
  layer.style.width = `${width.toFixed(2)}px`;
  layer.style.height = `${height.toFixed(2)}px`;
  for (const line of lines) {
    let previous = null;
    for (const { run: index, from, to, sep } of line) {
      const run = pageText.runs[index];
      if (sep && previous) previous.textContent += sep;
      for (const { ch, unit } of charsOf(run.str)) {
        if (unit < from || unit >= to) continue;
        const box = run.chars[unit];
        if (!box) continue;
        previous = charSpan(ch, box, frame);
        layer.append(previous);
      }
    }
    layer.append(document.createElement('br'));
  }
  return layer;
}

/** The engine, given a `textLayer` method built from its page text when it has none of its own. */
export function withTextLayer(engine) {
  if (engine.textLayer || !engine.capabilities?.textLayer || !engine.capabilities?.pageText) return engine;
  engine.textLayer = async (index, { rotation = 0 } = {}) => {
    const layer = buildTextLayer(await engine.pageText(index), engine.pageSize(index), rotation);
    return { layer, hasText: !!layer };
  };
  return engine;
}
