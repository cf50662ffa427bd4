// A page's text with the position of every character, for find, selection and copying.
// Walks what the page draws (background templates, content, foreground templates,
// annotation appearances; seal pictures are pictures, not text) with the same placement
// as drawing: text-layout.js for the characters, each object's Boundary and CTM, the
// layers' and composite objects' CTMs, HScale and CharDirection for the glyph boxes.
// Glyph-index text gives its TextCode characters.

import { LIMITS } from '../limits.js';
import { throwIfAborted } from '../engine/interface.js';
import { measuredAdvance } from './advances.js';
import { annotationIndex, readXml, visible } from './annotations.js';
import { hidden, NOT_CONTENT, OBJECT_KINDS } from './content.js';
import { applyPoint, IDENTITY, multiply, objectMatrix } from './matrix.js';
import { baseTransform } from './objects.js';
import { readPageXml, wasShortened } from './render.js';
import { templateRefs, templateRoot } from './templates.js';
import { codeIsColumn, codeLayout, readAngle, textPlacementStyle } from './text-layout.js';
import { familyFor, leadingChars } from './text.js';
import { attr, collect, first, nums, parseBox, truncation } from './xml.js';

// The glyph's em box around its origin on the baseline: above by the ascent, below by the descent.
const ASCENT = 0.88;
const DESCENT = 0.12;

// The reading direction as a unit vector in y-down space (angles clockwise).
const DIRECTIONS = { 0: [1, 0], 90: [0, 1], 180: [-1, 0], 270: [0, -1] };

/** The corners of a character's em box turned by `rotation` degrees clockwise about its origin. */
function glyphCorners(advance, size, rotation) {
  const corners = [[0, -ASCENT * size], [advance, -ASCENT * size], [advance, DESCENT * size], [0, DESCENT * size]];
  if (!rotation) return corners;
  const t = (rotation * Math.PI) / 180;
  const cos = Math.round(Math.cos(t));
  const sin = Math.round(Math.sin(t));
  return corners.map(([u, v]) => [u * cos - v * sin, u * sin + v * cos]);
}

const round3 = (v) => Math.round(v * 1000) / 1000;

/** The axis-aligned page box of a character drawn at (x, y) of an object placed by `m`. */
function charBox(m, x, y, corners, hscale) {
  let x0 = Infinity; let y0 = Infinity; let x1 = -Infinity; let y1 = -Infinity;
  for (const [u, v] of corners) {
    const [px, py] = applyPoint(m, x + u * hscale, y + v);
    x0 = Math.min(x0, px); x1 = Math.max(x1, px);
    y0 = Math.min(y0, py); y1 = Math.max(y1, py);
  }
  return { x: round3(x0), y: round3(y0), w: round3(x1 - x0), h: round3(y1 - y0) };
}

/** Angle (degrees clockwise, 0 ≤ a < 360) of the run's reading direction on the page. */
function runAngle(m, style, column) {
  const [dx, dy] = column ? DIRECTIONS[90] : DIRECTIONS[readAngle(style)];
  const vx = m[0] * dx * style.hscale + m[2] * dy;
  const vy = m[1] * dx * style.hscale + m[3] * dy;
  const a = (Math.atan2(vy, vx) * 180) / Math.PI;
  return Math.round(((a % 360) + 360) % 360 * 100) / 100 % 360;
}

function charBoxes(code, chars, style, family, m) {
  const { xs, ys } = codeLayout(code, chars, style, family);
  const boxes = [];
  chars.forEach((ch, i) => {
    const corners = glyphCorners(measuredAdvance(ch, style.size, family), style.size, style.charRotation);
    const box = charBox(m, xs[i], ys[i], corners, style.hscale);
    for (let k = 0; k < ch.length; k++) boxes.push(box);
  });
  return boxes;
}

/** A run whose character boxes are laid out when first read (find reads most runs' text only). */
function textRun(code, chars, style, family, m) {
  const column = codeIsColumn(code, chars.length, style);
  const read = readAngle(style);
  let boxes = null;
  return {
    str: chars.join(''),
    get chars() { return (boxes ||= charBoxes(code, chars, style, family, m)); },
    angle: runAngle(m, style, column),
    vertical: column || read === 90 || read === 270,
    fontSize: round3(style.size * Math.sqrt(Math.abs(m[0] * m[3] - m[1] * m[2]))),
  };
}

/** The walk of one page: its runs so far, what is left of its budgets, and what it left out. */
function pageWalk(doc, signal) {
  return { doc, signal, runs: [], objects: LIMITS.pageObjects, chars: LIMITS.pageChars, units: [], cut: {} };
}

/** Notes that the part `node` belongs to lost elements nested too deep. */
function noteTrimmed(walk, node) {
  if (truncation(node)) walk.cut.depth = LIMITS.xmlDepth;
}

function addTextObject(el, m, walk) {
  const style = textPlacementStyle(el);
  const family = familyFor(walk.doc, attr(el, 'Font'));
  let left = LIMITS.objectChars;
  for (const code of collect(el, 'TextCode')) {
    const raw = code.textContent;
    if (!raw) continue;
    const { chars, whole } = leadingChars(raw, Math.max(0, Math.min(left, walk.chars)));
    if (!whole) walk.cut.chars = true;
    if (!chars.length) break;
    left -= chars.length;
    walk.chars -= chars.length;
    walk.runs.push(textRun(code, chars, style, family, m));
  }
}

function addComposite(el, m, walk) {
  const id = attr(el, 'ResourceID');
  const unit = walk.doc.resources?.units.get(id);
  // A unit met again inside itself, or nested past the limit, is left out as in drawing.
  if (!unit || walk.units.includes(id) || walk.units.length >= LIMITS.compositeDepth) return;
  walk.units.push(id);
  try {
    walkChildren(first(unit, 'Content'), m, walk);
  } finally {
    walk.units.pop();
  }
}

/** The text below an element, in painting order, placed by the matrix `m`. */
function walkChildren(el, m, walk) {
  for (let c = el?.firstElementChild; c; c = c.nextElementSibling) {
    if (OBJECT_KINDS.has(c.localName)) {
      if (walk.objects-- <= 0) {
        walk.cut.objects = LIMITS.pageObjects;
        return;
      }
      if (hidden(c)) continue;
      const placed = multiply(m, objectMatrix(baseTransform(c)));
      if (c.localName === 'TextObject') addTextObject(c, placed, walk);
      else if (c.localName === 'CompositeObject') addComposite(c, placed, walk);
    } else if (!NOT_CONTENT.has(c.localName)) {
      const ctm = nums(attr(c, 'CTM'), 6);
      walkChildren(c, ctm ? multiply(m, ctm) : m, walk);
    }
  }
}

async function walkTemplates(root, walk, order) {
  for (const id of templateRefs(root, walk.doc, order)) {
    try {
      const root = await templateRoot(walk.doc, id);
      noteTrimmed(walk, root);
      walkChildren(root, IDENTITY, walk);
    } catch (err) {
      console.warn('模板页文字读取失败', id, String(err?.message ?? err));
    }
    throwIfAborted(walk.signal);
  }
}

async function walkAnnotations(page, walk) {
  if (!walk.doc.annotationsPath) return;
  try {
    for (const file of (await annotationIndex(walk.doc)).get(page.id) || []) {
      const root = await readXml(walk.doc, file);
      throwIfAborted(walk.signal);
      noteTrimmed(walk, root);
      for (const annot of collect(root, 'Annot')) {
        if (!visible(annot)) continue;
        for (const appearance of collect(annot, 'Appearance')) {
          const box = parseBox(attr(appearance, 'Boundary')) || { x: 0, y: 0 };
          walkChildren(appearance, [1, 0, 0, 1, box.x, box.y], walk);
        }
      }
    }
  } catch (err) {
    console.warn('注释文字读取失败', page.id, String(err?.message ?? err));
  }
}

/** The page's text runs (see `PageText` in engine/interface.js). */
export async function ofdPageText(doc, index, { signal } = {}) {
  const page = Number.isInteger(index) ? doc.pages[index] : undefined;
  if (!page) throw new Error('页索引越界');
  throwIfAborted(signal);
  const xml = await readPageXml(doc, page.path);
  throwIfAborted(signal);
  const root = xml.documentElement;
  const walk = pageWalk(doc, signal);
  if (wasShortened(xml)) walk.cut.objects = LIMITS.pageObjects;
  noteTrimmed(walk, xml);
  await walkTemplates(root, walk, 'Background');
  walkChildren(root, IDENTITY, walk);
  await walkTemplates(root, walk, 'Foreground');
  await walkAnnotations(page, walk);
  throwIfAborted(signal);
  return Object.keys(walk.cut).length ? { runs: walk.runs, cut: walk.cut } : { runs: walk.runs };
}
