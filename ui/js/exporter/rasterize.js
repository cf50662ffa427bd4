// Page rasters for export: an OFD page through its SVG drawing (with the document's
// embedded fonts and images carried inline), a PDF page through PDF.js.
import { MM2PX, buildFontCSS, pageSizeMM, renderPage } from '../ofd.js';
import { pageSizeKnown, renderPdfPageToCanvas } from '../pdf.js';
import { resizeCanvas } from '../pdf/render.js';
import { remembered } from './recent-cache.js';

const SVG_NS = 'http://www.w3.org/2000/svg';
const XLINK_NS = 'http://www.w3.org/1999/xlink';
const fontCssCache = new WeakMap();

const normalRotation = (r) => (((Number(r) || 0) % 360) + 360) % 360;

/** True for a rotation of 90 or 270 degrees (width and height exchanged). */
export function isTurned(rotation) {
  return normalRotation(rotation) % 180 !== 0;
}

/**
 * Refuses a raster that the platform could not allocate: such a canvas reads back as
 * transparent black where the white fill should be, and would export as a blank page.
 */
export function assertRaster(canvas, pageNo) {
  const px = canvas.width && canvas.height ? canvas.getContext('2d').getImageData(0, 0, 1, 1).data : [0, 0, 0, 0];
  if (px[3] !== 255) throw new Error(`第 ${pageNo} 页图像过大（${canvas.width} × ${canvas.height} 像素），无法生成`);
  return canvas;
}

/** The document's @font-face rules, each with the family it declares. */
function fontRulesOf(doc) {
  if (!fontCssCache.has(doc)) {
    const rules = buildFontCSS(doc).split('\n').filter(Boolean).map((rule) => {
      const quoted = /font-family:"((?:[^"\\]|\\.)*)"/.exec(rule);
      return { family: quoted ? quoted[1].replace(/\\(.)/g, '$1') : null, rule };
    });
    fontCssCache.set(doc, rules);
  }
  return fontCssCache.get(doc);
}

/**
 * The rules of the fonts that the page's drawing names: every rule carries its font's
 * bytes and is decoded again with each page image, so a font the page does not use only
 * slows the page down.
 */
function fontCssFor(doc, svg) {
  const used = new Set();
  for (const node of svg.querySelectorAll('[font-family]')) used.add(node.getAttribute('font-family'));
  for (const node of svg.querySelectorAll('[style*="font-family"]')) used.add(node.getAttribute('style'));
  const names = [...used].join('\n');
  return fontRulesOf(doc).filter(({ family }) => family === null || names.includes(family)).map(({ rule }) => rule).join('\n');
}

function dataUrlOf(blob) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result);
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(blob);
  });
}

// The data addresses of a document's images, kept for the next pages: a bulk export reads
// the same logo or seal on every page. A few per document, the most recently used.
const imageDataCache = new WeakMap();
const IMAGES_KEPT = 16;

function cachedDataUrl(doc, href) {
  if (!imageDataCache.has(doc)) imageDataCache.set(doc, new Map());
  return remembered(imageDataCache.get(doc), IMAGES_KEPT, href, () => fetch(href).then((r) => r.blob()).then(dataUrlOf));
}

/** Replaces every object-URL image address in the copy by a data address of the same bytes. */
async function inlineImages(doc, svg) {
  for (const img of svg.querySelectorAll('image')) {
    const href = img.getAttribute('href') || img.getAttributeNS(XLINK_NS, 'href');
    if (!href || !href.startsWith('blob:')) continue;
    const data = await cachedDataUrl(doc, href);
    img.setAttribute('href', data);
    if (img.hasAttributeNS(XLINK_NS, 'href')) img.setAttributeNS(XLINK_NS, 'xlink:href', data);
  }
}

async function decodeSvg(text, pageNo) {
  const url = URL.createObjectURL(new Blob([text], { type: 'image/svg+xml;charset=utf-8' }));
  try {
    const img = new Image();
    img.src = url;
    await img.decode();
    return img;
  } catch {
    throw new Error(`第 ${pageNo} 页 SVG 光栅化失败`);
  } finally {
    URL.revokeObjectURL(url);
  }
}

/**
 * Raster of OFD page `index` at `scale` × MM2PX pixels per millimetre, turned by `rotation`,
 * drawn into `canvas` (a new one by default; bulk exports pass the same one for every page).
 */
export async function ofdPageCanvas(doc, index, scale, rotation = 0, canvas = document.createElement('canvas')) {
  const copy = (await renderPage(doc, index, rotation)).cloneNode(true);
  const css = fontCssFor(doc, copy);
  if (css) {
    const style = document.createElementNS(SVG_NS, 'style');
    style.textContent = css;
    copy.insertBefore(style, copy.firstChild);
  }
  await inlineImages(doc, copy);
  const turned = isTurned(rotation);
  const size = pageSizeMM(doc, index); // known once the page has been rendered
  const w = (turned ? size.h : size.w) * MM2PX * scale;
  const h = (turned ? size.w : size.h) * MM2PX * scale;
  copy.removeAttribute('style'); // on-screen sizing: the image's own size comes from width and height
  copy.setAttribute('width', String(w));
  copy.setAttribute('height', String(h));
  copy.setAttribute('xmlns', SVG_NS);
  const img = await decodeSvg(new XMLSerializer().serializeToString(copy), index + 1);
  resizeCanvas(canvas, Math.round(w), Math.round(h));
  const ctx = canvas.getContext('2d');
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.drawImage(img, 0, 0, canvas.width, canvas.height);
  return assertRaster(canvas, index + 1);
}

/** Raster of PDF page `index` at `dpi` pixels per inch, turned by `rotation` (into `canvas` when given). */
export async function pdfPageCanvas(doc, index, dpi, rotation = 0, canvas = undefined) {
  const page = (await pageSizeKnown(doc, index)) || {};
  const widthPt = isTurned(rotation) ? page.ptH || 842 : page.ptW || 595;
  const raster = await renderPdfPageToCanvas(doc, index, Math.round((widthPt * dpi) / 72), rotation, canvas);
  return assertRaster(raster, index + 1);
}
