// Opens a PDF file as a Document: the same outward shape as an OFD document, with the
// library's page handles cached for every page.
import { CMAP_DIR, STANDARD_FONT_DIR, loadPdfJs, pageFileUrl, sharedPdfWorker } from './loader.js';

/** Millimetres per PDF point. */
export const PT2MM = 25.4 / 72;

export const MSG_ENCRYPTED = '该 PDF 已加密，需要密码才能打开';
export const MSG_PARSE_PREFIX = 'PDF 解析失败：';

const round2 = (x) => Math.round(x * 100) / 100;

function openFailure(err) {
  const name = String(err?.name || '');
  const tested = name || String(err?.message || '');
  if (/password/i.test(tested)) return new Error(MSG_ENCRYPTED);
  return new Error(MSG_PARSE_PREFIX + (err?.message || String(err)));
}

/** The page's own rotation (its /Rotate), as the library reports it. */
export function ownRotation(proxy) {
  return proxy.rotate || 0;
}

/** The cached page handle for a 0-based index, fetched and cached when missing. */
export async function pageProxy(doc, index) {
  const cached = doc.proxies.get(index);
  if (cached) return cached;
  const proxy = await doc.pdf.getPage(index + 1);
  doc.proxies.set(index, proxy);
  return proxy;
}

async function readPages(pdf, proxies) {
  const pages = [];
  for (let i = 0; i < pdf.numPages; i++) {
    const proxy = await pdf.getPage(i + 1);
    proxies.set(i, proxy);
    const vp = proxy.getViewport({ scale: 1, rotation: ownRotation(proxy) });
    pages.push({ w: round2(vp.width * PT2MM), h: round2(vp.height * PT2MM), ptW: vp.width, ptH: vp.height });
  }
  return pages;
}

async function readMeta(pdf) {
  try {
    const md = await pdf.getMetadata();
    return md?.info || {};
  } catch {
    return {};
  }
}

/** Turns a PDF file's bytes into a Document. */
export async function parsePdf(bytes) {
  const lib = await loadPdfJs();
  let pdf;
  try {
    pdf = await lib.getDocument({
      data: bytes,
      worker: sharedPdfWorker(lib),
      cMapUrl: pageFileUrl(CMAP_DIR),
      cMapPacked: true,
      standardFontDataUrl: pageFileUrl(STANDARD_FONT_DIR),
      isEvalSupported: false, // keeps a crafted font from running code
      useSystemFonts: true,
      disableFontFace: false,
    }).promise;
  } catch (err) {
    throw openFailure(err);
  }
  const proxies = new Map();
  let pages;
  try {
    pages = await readPages(pdf, proxies);
  } catch (err) {
    pdf.destroy().catch(() => {}); // the Document is never handed out, so release it here
    throw err;
  }
  const meta = await readMeta(pdf);
  return {
    kind: 'pdf',
    pages,
    numPages: pdf.numPages,
    pageW: pages.length ? pages[0].w : 210,
    pageH: pages.length ? pages[0].h : 297,
    pdf,
    proxies,
    meta,
    fonts: new Map(),
    fontWarnings: new Set(),
    destroy: async () => {
      try {
        await pdf.destroy();
      } catch {
        // releasing is best effort
      }
    },
  };
}
