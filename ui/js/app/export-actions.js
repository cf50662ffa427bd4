// The export menu's three actions (current page as PNG, all pages as a ZIP of PNGs, the
// document as PDF). With a host the save dialog comes first and the file is then written
// as its pages are made, through a save session; the busy pill carries a cancel button, and
// a cancelled or failed export leaves no file. Without a host the bytes are downloaded.
import { userMessage } from '../error-text.js';
import { activeViewer } from './viewers.js';
import { $ } from './dom.js';
import { hasHost, invoke } from './bridge.js';
import { setBusy, toast } from './feedback.js';
import { showBusyCancel } from './busy.js';
import { baseName } from './doc-kind.js';
import { pageRotation } from './pageview.js';
import { MM2PX } from './viewer/geometry.js';
import { isAbort, throwIfAborted } from '../engine/interface.js';

// A page picture in pixels per millimetre: vector pages at twice the screen's resolution,
// pages drawn by a raster library at 144 dpi.
const VECTOR_PICTURE_SCALE = 2 * MM2PX;
const RASTER_PICTURE_SCALE = 144 / 25.4;
const DOWNLOAD_URL_LIFETIME_MS = 4000;

// The writers load on the first export, not with the viewer.
const loadExporter = () => import('../exporter.js');
// A multiple of 3, so that the Base64 of each chunk needs no "=" fill and the pieces join.
const BASE64_CHUNK = 3 * 8192;

/** Standard Base64 (RFC 4648 alphabet, "=" fill at the end) of the whole byte array. */
export function bytesToBase64(bytes) {
  const parts = [];
  for (let at = 0; at < bytes.length; at += BASE64_CHUNK) {
    parts.push(btoa(String.fromCharCode.apply(null, bytes.subarray(at, at + BASE64_CHUNK))));
  }
  return parts.join('');
}

/** The no-host download: a temporary link to an object address, clicked once. */
export function download(blob, name) {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), DOWNLOAD_URL_LIFETIME_MS);
}

/**
 * Saves through the host's save dialog, or downloads without a host. Resolves true when the
 * file was saved, false when the user cancelled; a host failure rejects with its text.
 */
export async function saveBytes(bytes, defaultName, filterName, exts, mime) {
  if (!hasHost()) {
    download(new Blob([bytes], { type: mime }), defaultName);
    return true;
  }
  const path = await invoke('save_doc', { data: bytesToBase64(bytes), defaultName, filterName, exts });
  return typeof path === 'string' && path !== '';
}

/** Shows or hides the export drop-down. */
export function setExportMenu(on) {
  $('exportMenu')?.classList.toggle('on', !!on);
}

const messageOf = userMessage;

/**
 * Where an export goes: a host save session opened after the save dialog (null when the
 * user cancels it), or, without a host, a memory sink downloaded when it closes. The dialog
 * opens in the folder of `document`, the path of the document exported (when it has one).
 */
async function openExportSink({ name, filterName, exts, mime }, { memorySink, hostSaveSink }, document) {
  if (!hasHost()) {
    const memory = memorySink(mime);
    return { ...memory, close: async () => download(await memory.close(), name) };
  }
  const session = await invoke('save_begin', { defaultName: name, filterName, exts, document });
  return session ? hostSaveSink(invoke, session) : null;
}

/**
 * One export from start to toast. `produce(job, sink, signal)` writes the file into the sink
 * (and closes it) from the document and view rotations as they were when the action started
 * (later turns do not reach a running export), with the exporter module as `job.exporter`;
 * `target(job)` names the file and its filter;
 * the busy pill is hidden whatever the outcome.
 */
async function runExport(produce, target, okText, errMs) {
  const viewer = activeViewer();
  const engine = viewer?.engine;
  if (!engine) return;
  const job = {
    engine,
    doc: engine.doc,
    kind: engine.doc.kind,
    base: baseName(viewer.name),
    path: viewer.path || '',
    rawBytes: engine.capabilities?.exactSource ? engine.sourceBytes() : null,
    rotations: Array.from({ length: engine.pageCount }, (_, i) => pageRotation(i)),
  };
  const controller = new AbortController();
  let removeCancel = () => {};
  try {
    job.exporter = await loadExporter();
    const sink = await openExportSink(target(job), job.exporter, job.path);
    if (!sink) {
      toast('已取消保存', 'ok', 3200);
      return;
    }
    removeCancel = showBusyCancel(controller, '取消导出');
    await produce(job, sink, controller.signal);
    toast(okText(job), 'ok', 3200);
  } catch (err) {
    if (isAbort(err)) toast('已取消导出', 'ok', 3200);
    else toast(`导出失败：${messageOf(err)}`, 'err', errMs);
  } finally {
    removeCancel();
    setBusy(false);
  }
}

/** The current page as a PNG image, drawn by its engine for export. */
export function exportCurrentPage() {
  const index = activeViewer()?.current ?? 0;
  return runExport(
    async ({ engine, rotations, exporter: { intoSink, encodeCanvas } }, sink, signal) => {
      setBusy(true, '正在生成图片…');
      const scale = engine.capabilities?.vectorDrawing ? VECTOR_PICTURE_SCALE : RASTER_PICTURE_SCALE;
      await intoSink(sink, async () => {
        const canvas = await engine.render(index, { purpose: 'export', scale, rotation: rotations[index], signal });
        try {
          throwIfAborted(signal);
          await sink.write(await encodeCanvas(canvas, 'image/png'));
        } finally {
          canvas.width = 0; // the pixels go now, not when the collector runs
        }
      });
    },
    ({ base }) => ({ name: `${base}-第${index + 1}页.png`, filterName: 'PNG 图片', exts: ['png'], mime: 'image/png' }),
    () => '已保存当前页 PNG',
    5000,
  );
}

/** All pages as PNG images in a ZIP archive. */
export function exportAllPng() {
  return runExport(
    async ({ doc, kind, base, rotations, exporter }, sink, signal) => {
      const progress = (done, total, tail) => setBusy(true, tail || `正在生成第 ${done}/${total} 页…`);
      await exporter.exportDocAsPngZip(doc, kind, base, progress, { rotOf: rotations, sink, signal });
    },
    ({ base }) => ({ name: `${base}-全部页图片.zip`, filterName: 'ZIP 压缩包', exts: ['zip'], mime: 'application/zip' }),
    ({ doc }) => `已导出全部 ${doc.pages.length} 页 PNG（zip）`,
    6000,
  );
}

/** The document as PDF: the opened bytes when no page is turned, an OFD as vector PDF, else page images. */
export function exportSavePdf() {
  return runExport(
    async (job, sink, signal) => {
      const { doc, kind, rawBytes, rotations, exporter } = job;
      const progress = (done, total, tail) => setBusy(true, tail || `正在处理第 ${done}/${total} 页…`);
      const { pictureFallbacks } = await exporter.exportDocAsPdf(doc, kind, rawBytes, progress, { rotOf: rotations, sink, signal, vector: true });
      job.pictureFallbacks = pictureFallbacks;
    },
    ({ base }) => ({ name: `${base}.pdf`, filterName: 'PDF 文档', exts: ['pdf'], mime: 'application/pdf' }),
    ({ pictureFallbacks }) => (pictureFallbacks ? `已保存 PDF（其中 ${pictureFallbacks} 页以图像保存）` : '已保存 PDF'),
    6000,
  );
}
