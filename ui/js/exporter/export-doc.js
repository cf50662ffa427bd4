// Whole-document exports: the document as one PDF (the opened bytes when nothing is
// turned, else rebuilt from page images) and all pages as a ZIP of PNG images.
import { canvasToJpegBytes, canvasToPngBytes } from './base64.js';
import { pdfPieces } from './pdf-writer.js';
import { buildZipBlob } from './zip-writer.js';
import { isTurned, ofdPageCanvas, pdfPageCanvas } from './rasterize.js';
import { PT2MM } from '../pdf.js';
import { pageSizeMM } from '../ofd.js';

export const MSG_NO_RAW_PDF = '原始 PDF 数据不可用';
const JPEG_QUALITY = 0.92;

const nextTurn = () => new Promise((resolve) => setTimeout(resolve, 0));

/** The view rotation of a page from `rotOf` (a function, Map, array or record), 0 when absent. */
function rotationLookup(rotOf) {
  const raw = typeof rotOf === 'function' ? rotOf : (i) => rotOf?.get?.(i) ?? rotOf?.[i];
  return (i) => (((Number(raw(i)) || 0) % 360) + 360) % 360;
}

function settings(opts = {}) {
  return { rot: rotationLookup(opts.rotOf), dpi: opts.dpi || 144, ofdScale: opts.ofdScale || 2 };
}

function rasterOf(doc, kind, index, rotation, { dpi, ofdScale }) {
  return kind === 'pdf' ? pdfPageCanvas(doc, index, dpi, rotation) : ofdPageCanvas(doc, index, ofdScale, rotation);
}

/** The page's size in millimetres in the exported file, turned as the view shows it. */
function exportedSizeMM(doc, kind, index, rotation) {
  const turned = isTurned(rotation);
  let w;
  let h;
  if (kind === 'pdf') {
    const p = doc.pages[index] || {};
    [w, h] = [(p.ptW || 595) * PT2MM, (p.ptH || 842) * PT2MM];
  } else {
    ({ w, h } = pageSizeMM(doc, index));
  }
  return turned ? { wMM: h, hMM: w } : { wMM: w, hMM: h };
}

/** Frees a raster's pixels at once instead of waiting for the collector. */
function release(canvas) {
  canvas.width = 0;
  canvas.height = 0;
}

/**
 * The document as a PDF: `{blob, fromRaw}`. Each page raster is encoded as JPEG as soon
 * as it is drawn and then released, so only the compressed pages stay in memory.
 */
export async function exportDocAsPdf(doc, kind, rawBytes, onProgress = () => {}, opts = {}) {
  const s = settings(opts);
  const total = doc.pages.length;
  const anyTurned = doc.pages.some((_, i) => s.rot(i) !== 0);
  if (kind === 'pdf' && !anyTurned) {
    if (!rawBytes || !rawBytes.byteLength) throw new Error(MSG_NO_RAW_PDF);
    return { blob: new Blob([rawBytes], { type: 'application/pdf' }), fromRaw: true };
  }
  const pages = [];
  for (let i = 0; i < total; i++) {
    onProgress(i + 1, total);
    const canvas = await rasterOf(doc, kind, i, s.rot(i), s);
    const jpeg = canvasToJpegBytes(canvas, JPEG_QUALITY);
    pages.push({ canvas: { width: canvas.width, height: canvas.height }, jpeg, ...exportedSizeMM(doc, kind, i, s.rot(i)) });
    release(canvas);
    await nextTurn();
  }
  onProgress(total, total, '合成 PDF…');
  return { blob: new Blob(pdfPieces(pages, (p) => p.jpeg), { type: 'application/pdf' }), fromRaw: false };
}

/** All pages as PNG images "{base}-第{n}页.png" in a ZIP archive (a Blob of type "application/zip"). */
export async function exportDocAsPngZip(doc, kind, base, onProgress = () => {}, opts = {}) {
  const s = settings(opts);
  const total = doc.pages.length;
  const entries = [];
  for (let i = 0; i < total; i++) {
    onProgress(i + 1, total);
    const canvas = await rasterOf(doc, kind, i, s.rot(i), s);
    entries.push({ name: `${base}-第${i + 1}页.png`, bytes: canvasToPngBytes(canvas) });
    release(canvas);
    await nextTurn();
  }
  onProgress(total, total, '打包 zip…');
  return buildZipBlob(entries);
}
