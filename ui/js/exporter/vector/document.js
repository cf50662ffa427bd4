// OFD documents as vector PDF files: every page drawn by the OFD renderer is said again in
// PDF operators (text as text in embedded font subsets, paths, images, clips,
// transparency, shadings), written to the export sink page by page as it is made. A page
// holding something PDF cannot say this way is written as a picture of the page instead.
import { renderPage } from '../../ofd/render.js';
import { memorySink } from '../sink.js';
import { abortError, throwIfAborted } from '../../engine/interface.js';
import { PdfFile } from './pdf-file.js';
import { FontSet } from './fonts/font-set.js';
import { ImageSet } from './images.js';
import { PageResources } from './page-resources.js';
import { drawNode } from './svg-draw.js';
import { ROOT_STYLE } from './style.js';
import { writeOutline } from './outline.js';
import { readOutline } from '../../ofd/outlines.js';
import { writePicturePage } from './picture-page.js';
import { hostSystemFonts } from './fonts/system-font.js';
import { deflate } from './deflate.js';
import { n, PT_PER_MM, textString } from './pdf-values.js';
import { Unsayable } from './unsayable.js';

const normalTurn = (r) => (((Number(r) || 0) % 360) + 360) % 360;
const nextTurn = () => new Promise((resolve) => setTimeout(resolve, 0));

/** The page's size in millimetres as drawn (already turned): the drawing's view box. */
function drawnSize(svg) {
  const [, , w, h] = (svg.getAttribute('viewBox') ?? '').split(/\s+/).map(Number);
  return { w: w > 0 ? w : 210, h: h > 0 ? h : 297 };
}

// Page sides beyond this many points are written in larger user units.
const MAX_SIDE_PT = 14400;

/** The page's user unit: 1, or the whole factor that brings its longer side within the limit. */
function userUnitOf(size) {
  return Math.max(1, Math.ceil((Math.max(size.w, size.h) * PT_PER_MM) / MAX_SIDE_PT));
}

/** The content operators of one page drawing, in millimetres with y down. */
async function vectorContent(svg, env, size, unit) {
  const res = new PageResources();
  const ctx = { ops: [], res, root: svg, fonts: env.fonts, images: env.images };
  const k = PT_PER_MM / unit;
  ctx.ops.push(`${n(k)} 0 0 ${n(-k)} 0 ${n(size.h * k)} cm`);
  const st = { style: ROOT_STYLE, alpha: 1 };
  for (let c = svg.firstElementChild; c; c = c.nextElementSibling) await drawNode(c, ctx, st);
  return { content: ctx.ops.join('\n'), res };
}

async function writePage(file, env, pageRef, content, resources, size, unit) {
  const contentRef = file.reserve();
  await file.stream(contentRef, '/Filter /FlateDecode', await deflate(new TextEncoder().encode(content)));
  const k = PT_PER_MM / unit;
  const box = `[0 0 ${n(size.w * k)} ${n(size.h * k)}]${unit > 1 ? ` /UserUnit ${unit}` : ''}`;
  await file.object(pageRef, `<< /Type /Page /Parent ${env.pagesRef} 0 R /MediaBox ${box} /Resources ${resources} /Contents ${contentRef} 0 R >>`);
}

/** Writes page `index`; yields true when it had to be written as a picture. */
async function exportPage(file, env, doc, index, rotation) {
  const svg = await renderPage(doc, index, rotation);
  const size = drawnSize(svg);
  const unit = userUnitOf(size);
  try {
    const { content, res } = await vectorContent(svg, env, size, unit);
    await writePage(file, env, env.pageRefs[index], content, res.dictionary(), size, unit);
    return false;
  } catch (err) {
    if (!(err instanceof Unsayable)) throw err;
    console.info('页面以图像写出', index + 1, err.message);
    const picture = await writePicturePage(file, doc, index, rotation, size, unit);
    await writePage(file, env, env.pageRefs[index], picture.content, picture.resources, size, unit);
    return true;
  }
}

function infoDictionary(doc) {
  const info = doc.docInfo ?? {};
  const parts = [];
  if (info.title) parts.push(`/Title ${textString(info.title)}`);
  if (info.author) parts.push(`/Author ${textString(info.author)}`);
  if (info.subject) parts.push(`/Subject ${textString(info.subject)}`);
  if (info.creator) parts.push(`/Creator ${textString(info.creator)}`);
  parts.push(`/Producer ${textString('Lumvo')}`);
  return `<< ${parts.join(' ')} >>`;
}

/**
 * Writes an OFD Document as a vector PDF into `sink`. Options: `rotations(i)` the view's
 * turn of page i in degrees, `signal` to cancel, `onProgress(i, n)` before page i (0-based)
 * of n is made, `systemFont({family, text})` a stand-in font's { bytes, index } (the
 * host's by default). Resolves with { pages, pictureFallbacks } once the sink has closed
 * and with its result as `result`; a cancel or failure aborts the sink and rejects.
 */
export async function exportOfdVectorPdf(doc, { rotations = () => 0, sink, signal, onProgress = () => {}, systemFont = hostSystemFonts() } = {}) {
  const file = new PdfFile(sink);
  const total = doc.pages.length;
  const env = {
    pagesRef: file.reserve(),
    pageRefs: doc.pages.map(() => file.reserve()),
    fonts: new FontSet(file, {
      embedded: (id) => (doc.fonts.get(id)?.embedded ? doc.fontBytes.get(id) : undefined),
      systemFont,
    }),
    images: new ImageSet(file),
  };
  let pictureFallbacks = 0;
  try {
    await file.start();
    for (let i = 0; i < total; i++) {
      throwIfAborted(signal);
      onProgress(i, total);
      if (await exportPage(file, env, doc, i, normalTurn(rotations(i)))) pictureFallbacks += 1;
      if (i % 8 === 7) await nextTurn();
    }
    throwIfAborted(signal);
    await env.fonts.writeAll();
    await file.object(env.pagesRef, `<< /Type /Pages /Count ${total} /Kids [${env.pageRefs.map((r) => `${r} 0 R`).join(' ')}] >>`);
    const outline = await writeOutline(file, await readOutline(doc), env.pageRefs);
    const info = file.reserve();
    await file.object(info, infoDictionary(doc));
    const catalog = file.reserve();
    const outlineEntries = outline ? ` /Outlines ${outline} 0 R /PageMode /UseOutlines` : '';
    await file.object(catalog, `<< /Type /Catalog /Pages ${env.pagesRef} 0 R${outlineEntries} >>`);
    await file.finish(catalog, info);
    throwIfAborted(signal);
    const result = await sink.close();
    return { pages: total, pictureFallbacks, result };
  } catch (err) {
    await sink.abort?.();
    throw signal?.aborted ? abortError() : err;
  }
}

/** The vector PDF of an OFD Document as one Blob: { blob, pages, pictureFallbacks }. */
export async function ofdVectorPdfBlob(doc, options = {}) {
  const { result, ...counts } = await exportOfdVectorPdf(doc, { ...options, sink: memorySink('application/pdf') });
  return { blob: result, ...counts };
}
