// Vector PDF exports of OFD documents in Chromium for the tests and the benchmark: the page
// asks for stand-in fonts as the host would (fontconfig through fc-match, the font files
// served to the page), and the PDF comes back to Node as bytes.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';

/** The file and face fontconfig gives for a family and text, as the host asks it. */
export function fcMatch(family, text) {
  const generic = /^(Courier|Courier New)$/i.test(family) ? 'monospace' : /黑体|SimHei|Arial|Helvetica|Calibri/i.test(family) ? 'sans-serif' : 'serif';
  const chars = [...new Set(text)].slice(0, 64).map((c) => c.codePointAt(0).toString(16)).join(' ');
  const lang = /[\u4e00-\u9fff]/.test(text) ? ':lang=zh-cn' : '';
  const pattern = `${[family, generic].filter(Boolean).join(',')}${lang}${chars ? `:charset=${chars}` : ''}`;
  const [file, index] = execFileSync('fc-match', ['-f', '%{file}\n%{index}', pattern], { encoding: 'utf8' }).split('\n');
  return { file, index: Number(index) || 0 };
}

/**
 * Gives the page `window.vectorPdf(url, { turns, abortAfter })`: opens the OFD at `url`,
 * exports it with the stand-in fonts of fc-match and yields { pages, pictureFallbacks,
 * b64, size, ms, aborted, closed } (`turns[i]` the view's turn of page i; with `keep`
 * false the bytes are counted and dropped, as a sink that streams to a file would).
 */
export async function installVectorExport(ctx) {
  // The function stays with the page across its navigations: it is given once.
  ctx.fontsExposed ??= ctx.page.exposeFunction('fcMatchFont', ({ family, text }) => {
    const { file, index } = fcMatch(family, text);
    const path = `/sysfont/${file.replace(/[^A-Za-z0-9.-]/g, '_')}`;
    ctx.server.mounts[path] ??= { body: readFileSync(file), type: 'application/octet-stream' };
    return { path, index, id: `${file}#${index}` };
  });
  await ctx.fontsExposed;
  await ctx.page.evaluate(() => {
    window.vectorPdf = async (url, { turns = [], abortAfter, keep = true } = {}) => {
      const ofd = await import('/ui/js/ofd.js');
      const ex = await import('/ui/js/exporter.js');
      const doc = await ofd.parseOfd(new Uint8Array(await (await fetch(url)).arrayBuffer()));
      const files = (window.standInFiles ??= new Map()); // kept for the page's session, as the host's provider keeps them
      const systemFont = async (request) => {
        const found = await window.fcMatchFont(request);
        if (!files.has(found.path)) files.set(found.path, fetch(found.path).then((r) => r.arrayBuffer()).then((b) => new Uint8Array(b)));
        return { bytes: await files.get(found.path), index: found.index, id: found.id };
      };
      const pieces = [];
      const state = { closed: false, aborted: false, size: 0 };
      const sink = {
        write: (b) => { state.size += b.length; if (keep) pieces.push(b.slice()); },
        close: async () => { state.closed = true; return new Blob(pieces, { type: 'application/pdf' }); },
        abort: async () => { state.aborted = true; pieces.length = 0; },
      };
      const controller = new AbortController();
      const onProgress = (i) => { if (abortAfter !== undefined && i >= abortAfter) controller.abort(); };
      try {
        const t0 = performance.now();
        const r = await ex.exportOfdVectorPdf(doc, { sink, systemFont, signal: controller.signal, onProgress, rotations: (i) => turns[i] ?? 0 });
        state.ms = performance.now() - t0;
        if (!keep) return { pages: r.pages, pictureFallbacks: r.pictureFallbacks, ...state };
        const bytes = new Uint8Array(await r.result.arrayBuffer());
        let s = '';
        for (let i = 0; i < bytes.length; i += 32768) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
        return { pages: r.pages, pictureFallbacks: r.pictureFallbacks, b64: btoa(s), ...state };
      } catch (err) {
        return { error: err.name, message: err.message, ...state };
      }
    };
  });
}
