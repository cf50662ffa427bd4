// Where prepared pages go on paper, for the browser's print: one page per sheet at the
// page's own size, or two to an A4 portrait sheet, each centred in its half and made
// smaller only when larger than the half, with a dashed cut line between the halves.
import { A4 } from './plan.js';

const HALF = A4.h / 2;

function centred(page, top) {
  const shrink = Math.min(1, A4.w / page.widthMm, HALF / page.heightMm);
  const w = page.widthMm * shrink;
  const h = page.heightMm * shrink;
  return { page, x: (A4.w - w) / 2, y: top + (HALF - h) / 2, w, h };
}

/** Sheets `{w, h, cutY, placements:[{page, x, y, w, h}]}` for prepared pages (sizes in mm). */
export function layOutSheets(pages, twoUp) {
  if (!twoUp) return pages.map((page) => ({ w: page.widthMm, h: page.heightMm, cutY: null, placements: [{ page, x: 0, y: 0, w: page.widthMm, h: page.heightMm }] }));
  const sheets = [];
  for (let i = 0; i < pages.length; i += 2) {
    const placements = [centred(pages[i], 0)];
    if (i + 1 < pages.length) placements.push(centred(pages[i + 1], HALF));
    sheets.push({ w: A4.w, h: A4.h, cutY: HALF, placements });
  }
  return sheets;
}
