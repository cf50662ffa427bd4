// Opens a PDF file as a Document: the same outward shape as an OFD document. Opening
// reads page 1 only; the other pages' sizes are estimates (page 1's) until the background
// reading learns them (./page-sizes.js), and their handles are cached as they are fetched.
import { CMAP_DIR, STANDARD_FONT_DIR, loadPdfJs, pageFileUrl, sharedPdfWorker } from './loader.js';
import { learnSize, ownRotation, pageSizeState, PT2MM, readSizesInBackground } from './page-sizes.js';
import { causeOf } from '../error-text.js';

export { PT2MM, ownRotation };

export const MSG_ENCRYPTED = '该 PDF 已加密，需要密码才能打开';
export const MSG_PARSE_PREFIX = 'PDF 解析失败：';
export const MSG_OPEN_CANCELLED = '已取消打开';

/** The causes PDF.js's exceptions stand for, by their names. */
export const PDFJS_CAUSES = {
  InvalidPDFException: '文件结构损坏',
  FormatError: '文件结构损坏',
  MissingPDFException: '文件不存在',
  UnexpectedResponseException: '文件读取失败',
};

/** The error for the user of a file PDF.js could not open; the library's own words go to the console. */
function openFailure(err) {
  const name = String(err?.name || '');
  const tested = name || String(err?.message || '');
  if (/password/i.test(tested)) return new Error(MSG_ENCRYPTED);
  console.warn('PDF 解析失败', name, String(err?.message ?? err));
  return new Error(MSG_PARSE_PREFIX + (PDFJS_CAUSES[name] ?? causeOf(err?.message ?? err)));
}

/** The cached page handle for a 0-based index, fetched (and its size learnt) when missing. */
export function pageProxy(doc, index) {
  const cached = doc.proxies.get(index);
  if (cached) return Promise.resolve(cached);
  let fetching = doc.fetching.get(index);
  if (!fetching) {
    fetching = doc.pdf.getPage(index + 1).then((proxy) => {
      doc.proxies.set(index, proxy);
      learnSize(doc, index, proxy);
      return proxy;
    });
    fetching.finally(() => doc.fetching.delete(index)).catch(() => {});
    doc.fetching.set(index, fetching);
  }
  return fetching;
}

/** Page `index`'s size entry once its real size is known (the estimate if it cannot be read). */
export async function pageSizeKnown(doc, index) {
  await pageProxy(doc, index).catch(() => {});
  return doc.pages[index];
}

/** The Info dictionary and the XMP title, where the file has them. */
async function readMeta(pdf) {
  try {
    const md = await pdf.getMetadata();
    return { info: md?.info || {}, xmpTitle: String(md?.metadata?.get?.('dc:title') ?? '') };
  } catch {
    return { info: {}, xmpTitle: '' };
  }
}

/**
 * The library's loading task of a file's bytes (taken over). A task with `ownWorker`
 * starts a worker of its own, which its `destroy` ends; the others share one.
 */
export function loadingTask(lib, bytes, { ownWorker = false } = {}) {
  return lib.getDocument({
    data: bytes,
    ...(ownWorker ? {} : { worker: sharedPdfWorker(lib) }),
    cMapUrl: pageFileUrl(CMAP_DIR),
    cMapPacked: true,
    standardFontDataUrl: pageFileUrl(STANDARD_FONT_DIR),
    isEvalSupported: false, // keeps a crafted font from running code
    useSystemFonts: true,
    disableFontFace: false,
  });
}

function documentOf(pdf, first, { info, xmpTitle }) {
  const sizes = pageSizeState(pdf.numPages, first);
  const doc = {
    kind: 'pdf',
    pages: sizes.pages,
    known: sizes.known,
    numPages: pdf.numPages,
    pageW: sizes.pages.length ? sizes.pages[0].w : 210,
    pageH: sizes.pages.length ? sizes.pages[0].h : 297,
    pdf,
    proxies: new Map(first ? [[0, first]] : []),
    fetching: new Map(),
    meta: info,
    xmpTitle,
    fonts: new Map(),
    fontWarnings: new Set(),
    sizeListeners: sizes.listeners,
    closed: false,
    /** Listens for pages whose real size became known; returns the unsubscribe function. */
    onPageSize: (listener) => sizes.listeners.add(listener),
    destroy: async () => {
      doc.closed = true;
      try {
        await pdf.destroy();
      } catch {
        // releasing is best effort
      }
    },
  };
  return doc;
}

/**
 * Answers the task's requests for a password through `askPassword({ wrong })` (a promise of
 * the password, or null to give up). The password is handed to the library and kept nowhere.
 * Returns whether the user gave up.
 */
function answerPasswords(lib, task, askPassword) {
  const state = { cancelled: false, asked: false };
  task.onPassword = (update, reason) => {
    state.asked = true;
    const wrong = reason === lib.PasswordResponses?.INCORRECT_PASSWORD;
    const giveUp = () => {
      state.cancelled = true;
      update(new Error(MSG_OPEN_CANCELLED));
    };
    Promise.resolve()
      .then(() => askPassword({ wrong }))
      .then((password) => (typeof password === 'string' ? update(password) : giveUp()), giveUp);
  };
  return state;
}

/** The error of an open the user gave up at the password. */
function cancelledOpen() {
  return new DOMException(MSG_OPEN_CANCELLED, 'AbortError');
}

/**
 * Turns a PDF file's bytes into a Document (the library takes the bytes over). Resolves as
 * soon as page 1 is read; `sizesSettled` resolves when every page's size has been read.
 * A file that needs a password asks for it through `askPassword` (see answerPasswords);
 * without it, or when the user gives up, opening fails.
 */
export async function parsePdf(bytes, { askPassword } = {}) {
  const lib = await loadPdfJs();
  let pdf;
  const task = loadingTask(lib, bytes);
  const passwords = askPassword ? answerPasswords(lib, task, askPassword) : null;
  try {
    pdf = await task.promise;
  } catch (err) {
    if (passwords?.cancelled) throw cancelledOpen();
    throw openFailure(err);
  }
  let first;
  let meta;
  try {
    [first, meta] = await Promise.all([pdf.numPages ? pdf.getPage(1) : null, readMeta(pdf)]);
  } catch (err) {
    pdf.destroy().catch(() => {}); // the Document is never handed out, so release it here
    throw err;
  }
  const doc = documentOf(pdf, first, meta);
  // a second worker of its own would need the password again (text-reader.js)
  doc.needsPassword = !!passwords?.asked;
  doc.sizesSettled = readSizesInBackground(doc, (i) => pageProxy(doc, i));
  return doc;
}
