// Opens a file's bytes as a DocumentEngine: the magic bytes pick the format, whose module
// is loaded the first time a file of that format is opened.
import { detectKind } from './detect.js';
import { abortError, throwIfAborted } from './interface.js';
import { ofdEngine } from './ofd-engine.js';
import { pdfEngine } from './pdf-engine.js';
import { mark } from '../trace.js';

export const MSG_UNSUPPORTED = '不支持的文件类型，请选择 OFD 或 PDF';

const OPENERS = {
  async pdf(bytes, { askPassword }) {
    const pdf = await import('../pdf.js');
    // The library takes over the bytes it is given; the engine keeps the file's own.
    const doc = await pdf.parsePdf(bytes.slice(), { askPassword });
    return pdfEngine(pdf, doc, bytes);
  },
  async ofd(bytes) {
    const ofd = await import('../ofd.js');
    mark('engine-loaded'); // the PDF engine marks its own once PDF.js itself is in
    const doc = await ofd.parseOfd(bytes);
    doc.kind = 'ofd';
    return ofdEngine(ofd, doc, bytes);
  },
};

/**
 * The DocumentEngine of a file's bytes (`name` decides when the bytes do not). Rejects
 * with a Chinese message for a file of no known format or one that cannot be read, and
 * with an AbortError when `signal` fires before the document is handed out or when the user
 * gives up at the password (see OpenOptions in interface.js).
 * @param {Uint8Array} bytes
 * @param {string} name
 * @param {import('./interface.js').OpenOptions} [options]
 */
export async function openDocument(bytes, name, { signal, askPassword } = {}) {
  throwIfAborted(signal);
  const kind = detectKind(bytes, name);
  if (!kind) throw new Error(MSG_UNSUPPORTED);
  const engine = await OPENERS[kind](bytes, { askPassword });
  if (signal?.aborted) {
    await engine.destroy().catch(() => {});
    throw abortError();
  }
  return engine;
}
