// One file of a conversion: read through the host, opened by its content, and written to
// the outputs the host planned: one PDF through a save session, or one PNG per page, all
// put in place together once every page is made (a file that fails leaves none of them).
import { detectKind } from '../app/doc-kind.js';
import { toBytes } from '../app/bridge.js';
import { exportDocAsPdf, exportDocAsPngFiles, hostSaveSink, piecesToBase64 } from '../exporter.js';

async function openDocument(kind, bytes) {
  if (kind === 'pdf') {
    const { parsePdf } = await import('../pdf.js');
    return parsePdf(bytes.slice()); // the library takes its copy; the file's bytes stay for a plain copy
  }
  const { parseOfd } = await import('../ofd.js');
  return parseOfd(bytes);
}

/** Export options for a resolution in pixels per inch (0: the exports' own). */
export function resolutionOptions(dpi) {
  return dpi > 0 ? { dpi, ofdScale: dpi / 96 } : {};
}

async function writePdf(invoke, doc, kind, bytes, index, base, options) {
  const session = await invoke('convert_save_begin', { index: String(index), name: `${base}.pdf` });
  await exportDocAsPdf(doc, kind, bytes, () => {}, { ...options, vector: true, sink: hostSaveSink(invoke, session) });
}

async function writePngs(invoke, doc, kind, index, base, options) {
  const sessions = [];
  try {
    await exportDocAsPngFiles(doc, kind, async (n, png) => {
      const session = await invoke('convert_save_begin', { index: String(index), name: `${base}-第${n}页.png` });
      sessions.push(session);
      await invoke('save_write', { id: session.id, data: await piecesToBase64([png]) });
    }, () => {}, options);
    while (sessions.length) await invoke('save_commit', { id: sessions.shift().id });
  } catch (err) {
    await Promise.all(sessions.map(({ id }) => invoke('save_abort', { id }).catch(() => {})));
    throw err;
  }
}

/** Converts file `index` of the job; resolves with its page count. */
export async function convertFile(invoke, job, index, { input, base }) {
  const bytes = toBytes(await invoke('read_file', { path: input }));
  const kind = detectKind(bytes, input);
  if (!kind) throw new Error('不是 OFD 或 PDF 文件');
  const doc = await openDocument(kind, bytes);
  try {
    if (!doc.pages.length) throw new Error('文档没有页面');
    const options = resolutionOptions(job.dpi);
    if (job.to === 'pdf') await writePdf(invoke, doc, kind, bytes, index, base, options);
    else await writePngs(invoke, doc, kind, index, base, options);
    return doc.pages.length;
  } finally {
    await doc.destroy?.();
  }
}
