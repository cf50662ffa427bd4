// The selectable text over a page drawn without one of its own (OFD): invisible text, one
// box per character where the engine placed it, in reading order, so that a mouse
// selection runs along the lines and copies the page's characters. Lines end in <br>
// (a line break when copied); a gap between two runs of a line copies as a space. A page
// with very much text gets one box per horizontal run, or per line, instead (laying out
// tens of thousands of boxes would hold the window for seconds), and the layer is made a
// slice at a time.
//
// `buildTextLayer(pageText, size, rotation)` → (a promise of) a `.textLayer` element laid out at
// 1 mm = MM2PX px for a page of `size` { w, h } mm (unturned) shown turned by `rotation`,
// or null when the page has no text; the page view scales it to the page's width.
// `withTextLayer(engine)` gives an engine with the `textLayer` capability but no text layer
// of its own one built from its `pageText`.
import { readingOrder } from '../find/reading-order.js';
import { displayRect } from '../find/highlights.js';
import { nextTask } from '../engine/next-task.js';

const MM2PX = 96 / 25.4;
const MEASURE_PX = 100;
// Boxes of a layer at most: more take the page seconds to lay out.
const BOXES_MAX = 4000;
// Boxes made between two turns of the page.
const BOXES_PER_TURN = 1500;
const widths = new Map();
let measure = null;

function measured(text) {
  if (!measure) {
    measure = document.createElement('canvas').getContext('2d');
    measure.font = `${MEASURE_PX}px sans-serif`;
  }
  return measure.measureText(text).width || MEASURE_PX;
}

/** The width of a character (kept) or of a run's text in the layer's font at 100 px. */
function naturalWidth(text) {
  if (text.length > 2) return measured(text);
  let w = widths.get(text);
  if (w === undefined) {
    w = measured(text);
    widths.set(text, w);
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

/** The box around boxes. */
function unionBox(boxes) {
  let x0 = Infinity; let y0 = Infinity; let x1 = -Infinity; let y1 = -Infinity;
  for (const b of boxes) {
    x0 = Math.min(x0, b.x); y0 = Math.min(y0, b.y);
    x1 = Math.max(x1, b.x + b.w); y1 = Math.max(y1, b.y + b.h);
  }
  return { x: x0, y: y0, w: x1 - x0, h: y1 - y0 };
}

const ends = (run) => [run.chars[0], run.chars[run.chars.length - 1]].filter(Boolean);
const wholeRun = (run) => !run.vertical && run.angle === 0 && run.chars.length > 1;

/**
 * How finely a page's text is boxed: by character, by run (horizontal runs whole) or by
 * line, the finest that needs at most BOXES_MAX boxes.
 */
function grainOf(runs) {
  if (runs.reduce((n, run) => n + run.str.length, 0) <= BOXES_MAX) return 'char';
  return runs.length <= BOXES_MAX ? 'run' : 'line';
}

/** The spans of one run: one for the whole of a horizontal run when boxed by run, else one per character. */
function runSpans(run, frame, grain) {
  if (grain === 'run' && wholeRun(run)) return [charSpan(run.str, unionBox(ends(run)), frame)];
  const spans = [];
  for (const { ch, unit } of charsOf(run.str)) {
    const box = run.chars[unit];
    if (box) spans.push(charSpan(ch, box, frame));
  }
  return spans;
}

/** The part [from, to) of a run (code units) that reading order put on a line; the whole run without a range. */
function partOf(run, from = 0, to = run.str.length) {
  if (from === 0 && to >= run.str.length) return run;
  return { ...run, str: run.str.slice(from, to), chars: run.chars.slice(from, to) };
}

/** The spans of one line: one for the whole line when boxed by line, else those of its runs. */
function lineSpans(line, runs, frame, grain) {
  const parts = line.map(({ run, from, to, sep }) => ({ run: partOf(runs[run], from, to), sep }));
  if (grain === 'line') {
    const text = parts.map(({ run, sep }) => sep + run.str).join('');
    return text ? [charSpan(text, unionBox(parts.flatMap(({ run }) => ends(run))), frame)] : [];
  }
  const spans = [];
  for (const { run, sep } of parts) {
    if (sep && spans.length) spans[spans.length - 1].textContent += sep;
    spans.push(...runSpans(run, frame, grain));
  }
  return spans;
}

/** The text layer of a page (see the integration surface above), or null without text. */
export async function buildTextLayer(pageText, size, rotation = 0) {
  const lines = readingOrder(pageText.runs);
  if (!lines.length) return null;
  const grain = grainOf(pageText.runs);
  const turned = rotation === 90 || rotation === 270;
  const width = (turned ? size.h : size.w) * MM2PX;
  const height = (turned ? size.w : size.h) * MM2PX;
  const frame = { size, rotation, width, height };
  const layer = document.createElement('div');
  layer.className = 'textLayer ofd-text-layer';
  layer.style.width = `${width.toFixed(2)}px`;
  layer.style.height = `${height.toFixed(2)}px`;
  let made = 0;
  // Past BOXES_MAX lines (only a crafted page has them) the layer ends; the page's text is still copied whole.
  for (const line of lines.slice(0, BOXES_MAX)) {
    const spans = lineSpans(line, pageText.runs, frame, grain);
    layer.append(...spans, document.createElement('br'));
    made += spans.length;
    if (made >= BOXES_PER_TURN) {
      made = 0;
      await nextTask();
    }
  }
  return layer;
}

/** The engine, given a `textLayer` method built from its page text when it has none of its own. */
export function withTextLayer(engine) {
  if (engine.textLayer || !engine.capabilities?.textLayer || !engine.capabilities?.pageText) return engine;
  engine.textLayer = async (index, { rotation = 0 } = {}) => {
    const layer = await buildTextLayer(await engine.pageText(index), engine.pageSize(index), rotation);
    return { layer, hasText: !!layer };
  };
  return engine;
}
