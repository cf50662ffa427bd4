// A page's own size: the PhysicalBox of its Area, carried on its page entry as w and h.
// Opening reads the areas of the first pages only, so that it costs the same for a
// document of ten pages and one of thousands; rendering a page records its area too.

import { LIMITS } from '../limits.js';
import { first, parseBox } from './xml.js';

/** How many pages' own areas opening reads. */
export const PAGES_READ_AT_OPEN = 8;

const validSide = (v) => v > 0 && v <= LIMITS.pageSideMM;

/**
 * The sides { w, h } of a PhysicalBox text (undefined when it has no box), each undefined
 * when it is not a usable page side. A negative or absurd side is noted in the console.
 */
export function pageBoxSides(text, where) {
  const box = parseBox(text);
  if (!box) return undefined;
  if (box.w < 0 || box.h < 0 || box.w > LIMITS.pageSideMM || box.h > LIMITS.pageSideMM) {
    console.warn('页面尺寸无效', where, String(text).trim().slice(0, 80), '改用默认尺寸');
  }
  return { w: validSide(box.w) ? box.w : undefined, h: validSide(box.h) ? box.h : undefined };
}

/** The size { w, h } of a PhysicalBox text, or undefined unless both sides are usable. */
export function pageBoxSize(text, where) {
  const sides = pageBoxSides(text, where);
  return sides?.w && sides?.h ? sides : undefined;
}

/** The page's own size from its root element, or undefined when it declares none. */
export function pageAreaOf(pageRoot) {
  return pageBoxSize(first(first(pageRoot, 'Area'), 'PhysicalBox')?.textContent ?? undefined, '页面');
}

/** Page `index`'s size in mm: its own area once known, else the document's. */
export function pageSizeMM(doc, index) {
  const entry = doc.pages[index];
  return entry && entry.w > 0 && entry.h > 0 ? { w: entry.w, h: entry.h } : { w: doc.pageW, h: doc.pageH };
}

/** Sets w and h on the entry of a page that declares its own area. */
export function recordPageArea(entry, pageRoot) {
  const area = pageAreaOf(pageRoot);
  if (area) { entry.w = area.w; entry.h = area.h; }
  return area;
}

// The area sits at the start of a page file, before the content.
const AREA = /<(?:[\w.-]+:)?Area\b[^>]*>[\s\S]*?<\/(?:[\w.-]+:)?Area>/;

async function readOne(doc, entry) {
  const text = await doc.zip.text(entry.path);
  const m = text && AREA.exec(text);
  if (!m) return;
  const unprefixed = m[0].replace(/<(\/?)[\w.-]+:/g, '<$1');
  const xml = new DOMParser().parseFromString(`<Page>${unprefixed}</Page>`, 'application/xml');
  if (!xml.getElementsByTagName('parsererror').length) recordPageArea(entry, xml.documentElement);
}

/** Reads page `index`'s own area; a page that cannot be read keeps the default. */
export function readPageArea(doc, index) {
  return readOne(doc, doc.pages[index]).catch(() => {});
}

/** Reads the own areas of the first pages; a page that cannot be read keeps the default. */
export async function readPageAreas(doc) {
  await Promise.all(doc.pages.slice(0, PAGES_READ_AT_OPEN).map((entry) => readOne(doc, entry).catch(() => {})));
}
