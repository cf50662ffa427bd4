// JBIG2 images (bi-level scans and the QR codes of older electronic invoices): the web view
// cannot show them, so the segments are put into a one-image PDF with the JBIG2Decode
// filter and drawn through the PDF adapter into a PNG of the image's own pixel size.

import { destroy, parsePdf, renderPdfPageToCanvas } from '../pdf.js';
import { admitPixels } from './image-size.js';

const MAGIC = [0x97, 0x4a, 0x42, 0x32, 0x0d, 0x0a, 0x1a, 0x0a];
const FORMATS = new Set(['JB2', 'JBIG2', 'GBIG2']);
const PAGE_INFORMATION = 48;
const END_OF_STRIPE = 50;
const END_OF_FILE = 51;
const UNKNOWN_LENGTH = 0xffffffff;
// Segments that start with a region information field (width, height, x, y, flags): text,
// halftone, generic and refinement regions, intermediate or immediate.
const REGIONS = new Set([4, 6, 7, 20, 22, 23, 36, 38, 39, 40, 42, 43]);

const hasMagic = (b) => b.length >= MAGIC.length && MAGIC.every((v, i) => b[i] === v);

/** Whether a multimedia resource holds a JBIG2 image: by its Format, its extension or its bytes. */
export function isJbig2(bytes, format, path) {
  if (FORMATS.has(String(format ?? '').trim().toUpperCase())) return true;
  if (/\.(jb2|jbig2?)$/i.test(String(path ?? ''))) return true;
  return Boolean(bytes) && hasMagic(bytes);
}

const u32 = (b, at) => ((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]) >>> 0;

/** One segment header at `at`: { number, type, page, length, size } or undefined past the end. */
function segmentHeader(b, at) {
  if (at + 11 > b.length) return undefined;
  const number = u32(b, at);
  const flags = b[at + 4];
  let pos = at + 5;
  let referred = b[pos] >> 5;
  if (referred === 7) {
    referred = u32(b, pos) & 0x1fffffff;
    pos += 4 + Math.ceil((referred + 1) / 8);
  } else {
    pos += 1;
  }
  pos += referred * (number <= 256 ? 1 : number <= 65536 ? 2 : 4);
  const pageSize = flags & 0x40 ? 4 : 1;
  if (pos + pageSize + 4 > b.length) return undefined;
  const page = pageSize === 4 ? u32(b, pos) : b[pos];
  pos += pageSize;
  const length = u32(b, pos);
  pos += 4;
  return { number, type: flags & 0x3f, page, length, size: pos - at, start: at };
}

/** The segments of a stream whose headers and data come in turn; stops at an unknown length. */
function sequentialSegments(b, at) {
  const out = [];
  while (at < b.length) {
    const h = segmentHeader(b, at);
    if (!h) break;
    h.dataAt = at + h.size;
    out.push(h);
    if (h.length === UNKNOWN_LENGTH || h.type === END_OF_FILE) break;
    at = h.dataAt + h.length;
  }
  return out;
}

/**
 * The embedded-stream form (segments one after another, no file header) of JBIG2 bytes,
 * and the segments found in it. A file in random-access organisation (all headers first)
 * is rewritten in sequential order; end-of-file segments are left out.
 */
export function jbig2Stream(bytes) {
  const b = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  if (!hasMagic(b)) return { stream: b, segments: sequentialSegments(b, 0) };
  const flags = b[8];
  const start = 9 + (flags & 0x02 ? 0 : 4);
  if (flags & 0x01) {
    const rest = b.subarray(start);
    const segments = sequentialSegments(rest, 0);
    const last = segments[segments.length - 1];
    if (last?.type !== END_OF_FILE) return { stream: rest, segments };
    return { stream: rest.subarray(0, last.start), segments: segments.slice(0, -1) };
  }
  const headers = [];
  let at = start;
  for (;;) {
    const h = segmentHeader(b, at);
    if (!h) break;
    headers.push(h);
    at += h.size;
    if (h.type === END_OF_FILE) break;
  }
  const parts = [];
  const segments = [];
  for (const h of headers) {
    if (h.type === END_OF_FILE || at + h.length > b.length) break;
    parts.push(b.subarray(h.start, h.start + h.size), b.subarray(at, at + h.length));
    segments.push(h);
    at += h.length;
  }
  const stream = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let pos = 0;
  for (const p of parts) { stream.set(p, pos); pos += p.length; }
  let offset = 0;
  for (const s of segments) { s.dataAt = offset + s.size; offset = s.dataAt + s.length; }
  return { stream, segments };
}

/** Width and height in pixels from the page information segment; undefined without one. */
export function jbig2Size(stream, segments) {
  const info = segments.find((s) => s.type === PAGE_INFORMATION && s.length >= 8);
  if (!info || info.dataAt + 8 > stream.length) return undefined;
  const width = u32(stream, info.dataAt);
  let height = u32(stream, info.dataAt + 4);
  if (height === UNKNOWN_LENGTH) {
    // A striped page of unknown height ends at its last end-of-stripe row.
    const rows = segments.filter((s) => s.type === END_OF_STRIPE && s.dataAt + 4 <= stream.length).map((s) => u32(stream, s.dataAt) + 1);
    height = rows.length ? Math.max(...rows) : 0;
  }
  return width > 0 && height > 0 && width <= 65535 && height <= 65535 ? { width, height } : undefined;
}

/** The largest region (or the page) a JBIG2 stream declares, { width, height }: a decoder allocates by it. */
export function jbig2LargestRegion(stream, segments, page) {
  let largest = page;
  for (const s of segments) {
    if (!REGIONS.has(s.type) || s.dataAt + 8 > stream.length) continue;
    const region = { width: u32(stream, s.dataAt), height: u32(stream, s.dataAt + 4) };
    if (region.width * region.height > largest.width * largest.height) largest = region;
  }
  return largest;
}

const ascii = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));

/** A one-page PDF, `width` × `height` points, that draws the stream as a JBIG2Decode image over the page. */
export function jbig2Pdf(stream, { width, height }) {
  const draw = `q ${width} 0 0 ${height} 0 0 cm /Im0 Do Q`;
  const objects = [
    ascii('<</Type/Catalog/Pages 2 0 R>>'),
    ascii('<</Type/Pages/Kids[3 0 R]/Count 1>>'),
    ascii(`<</Type/Page/Parent 2 0 R/MediaBox[0 0 ${width} ${height}]/Resources<</XObject<</Im0 4 0 R>>>>/Contents 5 0 R>>`),
    [ascii(`<</Type/XObject/Subtype/Image/Width ${width}/Height ${height}/ColorSpace/DeviceGray/BitsPerComponent 1/Filter/JBIG2Decode/Length ${stream.length}>>\nstream\n`), stream, ascii('\nendstream')],
    ascii(`<</Length ${draw.length}>>\nstream\n${draw}\nendstream`),
  ];
  const parts = [ascii('%PDF-1.5\n')];
  let size = parts[0].length;
  const offsets = [];
  objects.forEach((body, i) => {
    offsets.push(size);
    for (const piece of [ascii(`${i + 1} 0 obj\n`), ...[body].flat(), ascii('\nendobj\n')]) {
      parts.push(piece);
      size += piece.length;
    }
  });
  const xref = `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n${offsets.map((o) => `${String(o).padStart(10, '0')} 00000 n \n`).join('')}`;
  parts.push(ascii(`${xref}trailer\n<</Size ${objects.length + 1}/Root 1 0 R>>\nstartxref\n${size}\n%%EOF\n`));
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let pos = 0;
  for (const p of parts) { out.set(p, pos); pos += p.length; }
  return out;
}

/**
 * A PNG blob of a JBIG2 image; fails with a message when the image cannot be read, and
 * (an error marked `oversized`) when it declares more pixels than LIMITS.imagePixels.
 */
export async function jbig2ToPng(bytes) {
  const { stream, segments } = jbig2Stream(bytes);
  const size = jbig2Size(stream, segments);
  if (!size) throw new Error('JBIG2 图像缺少页面信息');
  const largest = jbig2LargestRegion(stream, segments, size);
  admitPixels(largest.width, largest.height);
  const doc = await parsePdf(jbig2Pdf(stream, size));
  try {
    const canvas = await renderPdfPageToCanvas(doc, 0, size.width);
    return await new Promise((ok, fail) => canvas.toBlob((blob) => (blob ? ok(blob) : fail(new Error('JBIG2 图像无法转换'))), 'image/png'));
  } finally {
    await destroy(doc);
  }
}
