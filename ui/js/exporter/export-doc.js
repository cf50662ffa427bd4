// Whole-document exports: the document as one PDF (the opened bytes when nothing is
// turned, else rebuilt from page images) and all pages as a ZIP of PNG images. Both write
// to an ExportSink page by page, so memory stays flat whatever the page count; a failure
// or a fired signal aborts the sink, which leaves nothing behind.
import { pdfStreamWriter } from './pdf-writer.js';
import { zipStreamWriter } from './zip-writer.js';
import { memorySink } from './sink.js';
import { encodedPages } from './page-stream.js';
import { pagePicture, pictureEncoding } from './picture-encoding.js';
import { isTurned } from './rasterize.js';
import { exportOfdVectorPdf } from './vector/document.js';
import { throwIfAborted } from '../engine/interface.js';
import { PT2MM } from '../pdf.js';
import { pageSizeMM } from '../ofd.js';

export const MSG_NO_RAW_PDF = '原始 PDF 数据不可用';
const RAW_CHUNK = 4 << 20;

/** The view rotation of a page from `rotOf` (a function, Map, array or record), 0 when absent. */
function rotationLookup(rotOf) {
  const raw = typeof rotOf === 'function' ? rotOf : (i) => rotOf?.get?.(i) ?? rotOf?.[i];
  return (i) => (((Number(raw(i)) || 0) % 360) + 360) % 360;
}

function settings(opts = {}) {
  return { rot: rotationLookup(opts.rotOf), dpi: opts.dpi || 144, ofdScale: opts.ofdScale || 2 };
}

/** The page's size in millimetres in the exported file, turned as the view shows it. */
function exportedSizeMM(doc, kind, index, rotation) {
  let w;
  let h;
  if (kind === 'pdf') {
    const p = doc.pages[index] || {};
    [w, h] = [(p.ptW || 595) * PT2MM, (p.ptH || 842) * PT2MM];
  } else {
    ({ w, h } = pageSizeMM(doc, index));
  }
  return isTurned(rotation) ? { wMM: h, hMM: w } : { wMM: w, hMM: h };
}

async function writeAll(sink, pieces) {
  for (const piece of pieces) await sink.write(piece);
}

/** Runs `write(sink)` and closes the sink with its result; any failure aborts the sink first. */
export async function intoSink(sink, write) {
  try {
    await write(sink);
    return await sink.close();
  } catch (err) {
    await sink.abort();
    throw err;
  }
}

async function writeRawPdf(sink, rawBytes, signal) {
  if (!rawBytes || !rawBytes.byteLength) throw new Error(MSG_NO_RAW_PDF);
  for (let at = 0; at < rawBytes.byteLength; at += RAW_CHUNK) {
    throwIfAborted(signal);
    await sink.write(rawBytes.subarray(at, at + RAW_CHUNK));
  }
}

async function writePicturePdf(sink, doc, kind, s, onProgress, signal) {
  const total = doc.pages.length;
  const writer = pdfStreamWriter(total);
  await writeAll(sink, writer.start());
  const encoding = await pictureEncoding();
  for await (const { index, bytes, width, height } of encodedPages(doc, kind, s, encoding, onProgress, signal)) {
    const picture = await pagePicture(bytes, width, height, encoding.type);
    await writeAll(sink, writer.page({ width, height, ...exportedSizeMM(doc, kind, index, s.rot(index)) }, picture));
  }
  onProgress(total, total, '合成 PDF…');
  await writeAll(sink, writer.finish());
}

/**
 * The document as a PDF: `{blob, fromRaw}`, `blob` being what the sink closes with (a Blob
 * from the default memory sink), with `pictureFallbacks` pages of an OFD that went as pictures.
 * With `vector` set, an OFD is written as vector PDF, else as pictures. Options: `rotOf`, `dpi`,
 * `ofdScale`, `sink`, `signal`, `vector`.
 */
export async function exportDocAsPdf(doc, kind, rawBytes, onProgress = () => {}, opts = {}) {
  const s = settings(opts);
  const { signal } = opts;
  const sink = opts.sink || memorySink('application/pdf');
  if (kind === 'ofd' && opts.vector) {
    const { result, pictureFallbacks } = await exportOfdVectorPdf(doc, {
      rotations: s.rot, sink, signal, onProgress: (i, n) => onProgress(i + 1, n),
    });
    return { blob: result, fromRaw: false, pictureFallbacks };
  }
  const fromRaw = kind === 'pdf' && !doc.pages.some((_, i) => s.rot(i) !== 0);
  const blob = await intoSink(sink, async () => {
    throwIfAborted(signal);
    if (fromRaw) return writeRawPdf(sink, rawBytes, signal);
    return writePicturePdf(sink, doc, kind, s, onProgress, signal);
  });
  return { blob, fromRaw, pictureFallbacks: 0 };
}

/**
 * All pages as PNG images "{base}-第{n}页.png" in a ZIP archive; resolves with what the sink
 * closes with (a Blob of type "application/zip" from the default memory sink).
 */
export async function exportDocAsPngZip(doc, kind, base, onProgress = () => {}, opts = {}) {
  const s = settings(opts);
  const { signal } = opts;
  const sink = opts.sink || memorySink('application/zip');
  return intoSink(sink, async () => {
    const writer = zipStreamWriter();
    for await (const { index, bytes } of encodedPages(doc, kind, s, { type: 'image/png' }, onProgress, signal)) {
      await writeAll(sink, writer.add(`${base}-第${index + 1}页.png`, bytes));
    }
    onProgress(doc.pages.length, doc.pages.length, '打包 zip…');
    await writeAll(sink, writer.finish());
  });
}

/**
 * Every page as its own PNG file: `onPage(n, bytes)` receives page n (from 1) as it is made
 * and may return a promise, which is awaited before the next page is handed over.
 */
export async function exportDocAsPngFiles(doc, kind, onPage, onProgress = () => {}, opts = {}) {
  const s = settings(opts);
  for await (const { index, bytes } of encodedPages(doc, kind, s, { type: 'image/png' }, onProgress, opts.signal)) {
    await onPage(index + 1, bytes);
  }
}
