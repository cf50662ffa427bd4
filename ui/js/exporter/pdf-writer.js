// Writes image-only PDF files: every page is one full-page image (JPEG, or PNG data read
// through Flate) drawn over its media box. The file is produced in one pass; the
// cross-reference offsets come from the running byte count.
import { canvasToJpegBytes } from './base64.js';
import { jpegPicture } from './png-picture.js';

/** Offsets are written with ten digits, so a file must stay below this size. */
export const MAX_PDF_BYTES = 10_000_000_000;
const HEADER = new Uint8Array([
  0x25, 0x50, 0x44, 0x46, 0x2d, 0x31, 0x2e, 0x36, 0x0a,
  0x25, 0xc3, 0xa2, 0xc3, 0xa3, 0xc3, 0x8f, 0xc3, 0x93, 0x0a,
]);

/** Millimetres to points as two-decimal text (595.28 for 210 mm). */
export function mmToPtText(mm) {
  return (Math.round((mm * 72) / 25.4 * 100) / 100).toFixed(2);
}

function randomIdHex() {
  const id = crypto.getRandomValues(new Uint8Array(16));
  return Array.from(id, (b) => b.toString(16).padStart(2, '0')).join('');
}

/** Counts bytes as pieces are appended, and records where each object starts. */
class PdfOut {
  constructor() {
    this.pieces = [];
    this.offset = 0;
    this.objectOffsets = [];
    this.encoder = new TextEncoder();
  }

  bytes(b) {
    this.offset += b.length;
    if (this.offset >= MAX_PDF_BYTES) throw new Error('PDF 文件过大：须小于 10,000,000,000 字节');
    this.pieces.push(b);
  }

  text(s) {
    this.bytes(this.encoder.encode(s));
  }

  object(lines) {
    this.objectOffsets.push(this.offset);
    this.text(lines.join('\n') + '\n');
  }

  /** The pieces appended since the last call. */
  take() {
    const out = this.pieces;
    this.pieces = [];
    return out;
  }
}

function writePage(out, page, i, image) {
  const picture = image.pieces ? image : jpegPicture(image, page.width, page.height);
  const length = picture.pieces.reduce((sum, piece) => sum + piece.length, 0);
  const p = 3 + 3 * i;
  const c = p + 1;
  const m = p + 2;
  const W = mmToPtText(page.wMM);
  const H = mmToPtText(page.hMM);
  out.object([
    `${p} 0 obj`,
    `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${W} ${H}] /Resources << /ProcSet [/PDF /ImageC] /XObject << /Im0 ${m} 0 R >> >> /Contents ${c} 0 R >>`,
    'endobj',
  ]);
  const content = `q\n${W} 0 0 ${H} 0 0 cm\n/Im0 Do\nQ\n`;
  out.object([`${c} 0 obj`, `<< /Length ${content.length} >>`, 'stream', content + 'endstream', 'endobj']);
  out.object([
    `${m} 0 obj`,
    `<< /Type /XObject /Subtype /Image ${picture.dict} /Length ${length} >>`,
    'stream',
  ]);
  for (const piece of picture.pieces) out.bytes(piece);
  out.text('\nendstream\nendobj\n');
}

function writeXrefAndTrailer(out) {
  const x = out.offset;
  const size = out.objectOffsets.length + 1;
  const entries = out.objectOffsets.map((o) => `${String(o).padStart(10, '0')} 00000 n \n`).join('');
  out.text(`xref\n0 ${size}\n0000000000 65535 f \n${entries}`);
  const id = randomIdHex();
  out.text(`trailer\n<< /Size ${size} /Root 1 0 R /ID [<${id}> <${id}>] >>\nstartxref\n${x}\n%%EOF\n`);
}

/**
 * Writes an image-only PDF of `pageCount` pages as its pages arrive: the page tree can be
 * written first because the page objects' numbers follow from their order. Each call
 * returns the pieces it produced, for the caller to pass on at once.
 *   start() → pieces; page({width, height, wMM, hMM}, image) → pieces (once per page, in
 *   order; `image` is JPEG bytes of width × height, or a picture from png-picture.js);
 *   finish() → pieces (the cross-reference table and trailer).
 */
export function pdfStreamWriter(pageCount) {
  const out = new PdfOut();
  let written = 0;
  return {
    start() {
      out.bytes(HEADER);
      out.object(['1 0 obj', '<< /Type /Catalog /Pages 2 0 R >>', 'endobj']);
      const kids = Array.from({ length: pageCount }, (_, i) => `${3 + 3 * i} 0 R`).join(' ');
      out.object(['2 0 obj', `<< /Type /Pages /Count ${pageCount} /Kids [${kids}] >>`, 'endobj']);
      return out.take();
    },
    page(page, image) {
      if (written >= pageCount) throw new Error('PDF 页数超出预定数目');
      writePage(out, page, written++, image);
      return out.take();
    },
    finish() {
      if (written !== pageCount) throw new Error(`PDF 只写了 ${written}/${pageCount} 页`);
      writeXrefAndTrailer(out);
      return out.take();
    },
  };
}

/**
 * The file's pieces, in order. Pages: [{ canvas, wMM, hMM }] (only the canvas's width
 * and height are read here); `encodeJpeg(page)` gives each page's JPEG bytes (called
 * once per page, in order).
 */
export function pdfPieces(pages, encodeJpeg) {
  const writer = pdfStreamWriter(pages.length);
  const pieces = writer.start();
  for (const page of pages) {
    const { width, height } = page.canvas;
    pieces.push(...writer.page({ width, height, wMM: page.wMM, hMM: page.hMM }, encodeJpeg(page)));
  }
  pieces.push(...writer.finish());
  return pieces;
}

/** The image-only PDF as a Blob of type "application/pdf". Options: `quality` (0-1, default 0.92). */
export function buildPdfBlob(pages, { quality } = {}) {
  const q = quality || 0.92;
  return new Blob(pdfPieces(pages, (page) => canvasToJpegBytes(page.canvas, q)), { type: 'application/pdf' });
}
