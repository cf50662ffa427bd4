// What a print job is made of, before anything is drawn: the resolution pages are
// prepared at, which documents may go two to an A4 sheet, and the progress text.

/** Pixels per inch of a prepared page: sharp text and lines on paper. */
export const PRINT_DPI = 300;
export const MM_PER_INCH = 25.4;
export const A4 = Object.freeze({ w: 210, h: 297 });

// Prepared sizes come from whole pixels: a page a hair over half a sheet still fits.
const FIT_TOLERANCE_MM = 0.5;

/** Pixels per millimetre at the print resolution. */
export const printPxPerMm = (dpi = PRINT_DPI) => dpi / MM_PER_INCH;

/** A page (in mm, turned as viewed) fits one half of an A4 portrait sheet at its own size. */
export function fitsHalfA4({ w, h }) {
  const ok = (v) => Number.isFinite(v) && v > 0;
  return ok(w) && ok(h) && w <= A4.w + FIT_TOLERANCE_MM && h <= A4.h / 2 + FIT_TOLERANCE_MM;
}

/** Two pages to a sheet is offered when every page of the document fits half a sheet. */
export function canPrintTwoUp(sizes) {
  return sizes.length > 0 && sizes.every(fitsHalfA4);
}

// The most pixels one prepared page may have (an A2 page at 300 dpi): beyond it, a page is
// prepared at a lower resolution, so that a poster-sized page neither fails to allocate nor
// takes hundreds of megabytes.
export const MAX_PAGE_PIXELS = 36e6;

/** The resolution a page of this size (mm) is prepared at: `dpi`, or less for very large pages. */
export function pageDpi({ w, h }, dpi = PRINT_DPI) {
  const squareInches = (w / MM_PER_INCH) * (h / MM_PER_INCH);
  if (!(squareInches > 0) || !Number.isFinite(squareInches)) return dpi;
  return Math.min(dpi, Math.floor(Math.sqrt(MAX_PAGE_PIXELS / squareInches)));
}

/** The size in millimetres of a prepared raster. */
export function rasterSizeMm(canvas, dpi = PRINT_DPI) {
  return { w: canvas.width / printPxPerMm(dpi), h: canvas.height / printPxPerMm(dpi) };
}

export const progressText = (done, total) => `正在准备打印 ${done}/${total}`;
