// Draws one page of an OFD Document as an SVG element in millimetre units: background
// templates, the page's content, foreground templates, annotations and seals, in that order.

import { recordPageArea } from './areas.js';
import { checkCancelled, cutNote, noteTrimmed, pageBudget } from './budget.js';
import { drawAnnotations } from './annotations.js';
import { drawChildren } from './content.js';
import { drawSeals } from './seals.js';
import { drawTemplates } from './templates.js';
import { shortenPage } from './page-scan.js';
import { parseXml, parseXmlQuietly } from './xml.js';
import { LIMITS } from '../limits.js';
import { plain, svgEl, SVG_NS } from './svg.js';
import { nextTask } from '../engine/next-task.js';

export { buildObject } from './content.js';

export const MM2PX = 96 / 25.4;

/** The canvas size and content transform of a W × H page turned by a rotation. */
export function rotationFrame(W, H, rotation = 0) {
  const rot = (((Number(rotation) || 0) % 360) + 360) % 360;
  const turned = rot === 90 || rot === 270;
  const transforms = {
    90: `translate(${plain(H)} 0) rotate(90)`,
    180: `translate(${plain(W)} ${plain(H)}) rotate(180)`,
    270: `translate(0 ${plain(W)}) rotate(270)`,
  };
  return { rot, cw: turned ? H : W, ch: turned ? W : H, transform: transforms[rot] };
}

/** The root svg element with its white sheet, and the container for the content. */
export function pageCanvas(W, H, index, rotation) {
  const f = rotationFrame(W, H, rotation);
  const svg = svgEl('svg', {
    viewBox: `0 0 ${plain(f.cw)} ${plain(f.ch)}`,
    preserveAspectRatio: 'xMidYMid meet',
    xmlns: SVG_NS,
    'data-page': index,
    'data-rotation': f.rot,
    width: f.cw * MM2PX,
    height: f.ch * MM2PX,
    style: 'display:block;width:100%;height:100%',
  });
  svg.appendChild(svgEl('rect', { x: 0, y: 0, width: f.cw, height: f.ch, fill: '#ffffff' }));
  let container = svg;
  if (f.transform) {
    container = svgEl('g', { transform: f.transform });
    svg.appendChild(container);
  }
  return { svg, container };
}

// Parsed page files that were shortened before parsing: their pages say they were cut.
const shortened = new WeakSet();

/** Whether a parsed page file holds only the objects the page can draw (the rest cut before parsing). */
export function wasShortened(xml) {
  return shortened.has(xml);
}

async function parsePageFile(doc, path) {
  const text = await doc.zip.text(path);
  if (!text) throw new Error(`页面内容缺失：${path}`);
  if (text.length > LIMITS.hugePageChars) {
    // Only the objects the page can draw, and of their codes only the characters it can
    // draw and one more (so that drawing sees there was more); when the scanner gives up or
    // the shortened text does not parse, the whole text is parsed (and a malformed one
    // reported) as written.
    const short = shortenPage(text, LIMITS.pageObjects, LIMITS.objectChars + 1);
    await nextTask();
    const xml = short === undefined ? undefined : parseXmlQuietly(short.text);
    if (xml) {
      if (short.objectsLeftOut) shortened.add(xml);
      return xml;
    }
  }
  return parseXml(text, path, { trimDeep: true });
}

// The page view and the thumbnail rail draw the same pages at about the same time: the
// last few parsed page files are shared, so that a page is parsed once for both.
const PARSED_PAGES_KEPT = 3;

/** Reads and parses a page content file (the tree is shared: callers only read it). */
export function readPageXml(doc, path) {
  const kept = doc.parsedPages || (doc.parsedPages = new Map());
  let parsed = kept.get(path);
  if (parsed) {
    kept.delete(path);
  } else {
    parsed = parsePageFile(doc, path);
    parsed.catch(() => kept.delete(path));
  }
  kept.set(path, parsed);
  while (kept.size > PARSED_PAGES_KEPT) kept.delete(kept.keys().next().value);
  return parsed;
}

/** Waits for the work that paints started (pattern cells), also the work that it starts. */
async function settle(rc) {
  while (rc.pending?.length) await Promise.all(rc.pending.splice(0));
}

let renders = 0;

/** The drawing context of one render: the Document, unique ids, the page's defs and the render's signal. */
export function renderContext(doc, svg, signal, sliceMs = undefined) {
  const prefix = `ofd${(renders++).toString(36)}-`;
  let n = 0;
  let defs = null;
  return {
    doc,
    budget: pageBudget(signal, sliceMs),
    uid: () => `${prefix}${(n++).toString(36)}`,
    defs: () => {
      if (!defs) { defs = svgEl('defs'); svg.appendChild(defs); }
      return defs;
    },
  };
}

/** Marks a page the budget cut: the note travels on the element for the viewer to show. */
function noteCut(svg, rc, index) {
  const note = cutNote(rc);
  if (!note) return;
  svg.dataset.note = note;
  console.warn('页面内容已截断', index + 1, note);
}

/**
 * The SVG element of page `index` at a clockwise view rotation (0, 90, 180, 270). The
 * render gives the page its turn every few milliseconds (a page the screen waits for,
 * `waitedFor`, in fewer and longer turns) and, when `signal` fires, rejects with an
 * AbortError and hands out nothing.
 */
export async function renderPage(doc, index, rotation = 0, { signal, waitedFor = false } = {}) {
  const page = Number.isInteger(index) ? doc.pages[index] : undefined;
  if (!page) throw new Error('页索引越界');
  const xml = await readPageXml(doc, page.path);
  const root = xml.documentElement;
  const area = recordPageArea(page, root) || { w: doc.pageW, h: doc.pageH };
  const { svg, container } = pageCanvas(area.w, area.h, index, rotation);
  const rc = renderContext(doc, svg, signal, waitedFor ? LIMITS.waitedForSliceMs : LIMITS.sliceMs);
  checkCancelled(rc);
  if (shortened.has(xml)) rc.budget.cut.add('objects');
  noteTrimmed(rc, xml);
  await drawTemplates(root, rc, container, 'Background');
  await drawChildren(root, rc, container);
  await drawTemplates(root, rc, container, 'Foreground');
  await drawAnnotations(page, rc, container);
  checkCancelled(rc);
  await drawSeals(page, rc, container);
  await settle(rc);
  checkCancelled(rc);
  noteCut(svg, rc, index);
  return svg;
}
