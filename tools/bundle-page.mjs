// Builds the page the program compiles in from ui/: every file as it is, except the
// modules, which are bundled into a few files, and the style sheet, whose imports are put
// in line. Each module is a request through the app scheme and a task on the page's
// thread; about 130 of them kept that thread busy for 0.2–0.3 s before the viewer could
// boot. The entry modules keep their paths (the first script, the pages, the lazy imports
// and the bare bench window name them); the code they share goes into chunks.
// index.html's module preloads and engine lists then name the bundled files. The tests of
// the page code load ui/ itself.
// Usage: node tools/bundle-page.mjs OUT_DIR
import { cpSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';
import { ENGINE_ENTRIES, ENTRY, FIRST_IMPORT, withEngineLists, withPreloads } from './module-preload.mjs';

const uiDir = join(dirname(fileURLToPath(import.meta.url)), '..', 'ui');

// The style sheet whose @imports are put in line: one request instead of two rounds.
export const STYLE_SHEET = 'css/app.css';
// Every module a page, a plain script or an import() names by its path.
export const ENTRIES = [ENTRY, FIRST_IMPORT, 'js/convert/main.js', ...Object.values(ENGINE_ENTRIES), 'js/print.js', 'js/exporter.js'];

/** The scripts the pages load as plain scripts (not modules): copied as they are. */
export function plainScripts(html) {
  const found = [];
  for (const m of html.matchAll(/<script\b([^>]*)>/gi)) {
    const attrs = m[1];
    const src = /\bsrc="([^"]+)"/i.exec(attrs)?.[1];
    if (src && !/\btype="module"/i.test(attrs)) found.push(src);
  }
  return found;
}

/**
 * The output files `file` loads before it runs (static imports), itself first, each once;
 * with `lazy`, those its import() calls load too.
 */
export function importClosure(outputs, file, { lazy = false } = {}, into = []) {
  if (into.includes(file) || !outputs[file]) return into;
  into.push(file);
  for (const imp of outputs[file].imports || []) {
    if (imp.kind === 'import-statement' || (lazy && imp.kind === 'dynamic-import')) importClosure(outputs, imp.path, { lazy }, into);
  }
  return into;
}

/** Copies ui/ into `out` without its modules; the plain scripts the pages name are kept. */
function copyPageFiles(out) {
  const pages = readdirSync(uiDir).filter((f) => f.endsWith('.html'));
  const plain = new Set(pages.flatMap((p) => plainScripts(readFileSync(join(uiDir, p), 'utf8'))));
  cpSync(uiDir, out, {
    recursive: true,
    filter: (src) => {
      const rel = relative(uiDir, src).split('\\').join('/');
      return !(rel.startsWith('js/') && rel.endsWith('.js')) || plain.has(rel);
    },
  });
}

async function bundle(out) {
  const result = await build({
    absWorkingDir: out,
    entryPoints: ENTRIES.map((e) => join(uiDir, e)),
    outbase: join(uiDir, 'js'),
    outdir: 'js',
    chunkNames: 'chunks/[name]-[hash]',
    bundle: true,
    splitting: true,
    format: 'esm',
    // Debian 12's WebKitGTK (2.50) and the Chromium of the tests
    target: ['safari16'],
    charset: 'utf8',
    // names stay as written, for readable errors; spaces and comments go
    minifyWhitespace: true,
    minifySyntax: true,
    metafile: true,
    logLevel: 'warning',
  });
  return result.metafile.outputs;
}

/** The style sheet in one file; the sheets it imported are not shipped beside it. */
async function bundleStyles(out) {
  const result = await build({
    absWorkingDir: out,
    entryPoints: [join(uiDir, STYLE_SHEET)],
    outfile: STYLE_SHEET,
    bundle: true,
    allowOverwrite: true,
    charset: 'utf8',
    minifyWhitespace: true,
    metafile: true,
    logLevel: 'warning',
  });
  const own = resolve(out, STYLE_SHEET);
  for (const input of Object.keys(result.metafile.inputs)) {
    const copied = join(out, relative(uiDir, resolve(out, input)));
    if (copied !== own) rmSync(copied, { force: true });
  }
}

/** index.html with its preloads and engine lists naming the bundled files. */
export function bundledIndex(html, outputs) {
  const first = importClosure(outputs, FIRST_IMPORT);
  const page = [...new Set([...first, ...importClosure(outputs, ENTRY).slice(1)])];
  // An engine's own import() calls (a page's seals, say) would each be a round trip in the
  // middle of drawing the first page: its list holds them too.
  const engines = Object.fromEntries(Object.entries(ENGINE_ENTRIES).map(([kind, entry]) => [kind, importClosure(outputs, entry, { lazy: true })]));
  return withEngineLists(withPreloads(html, page), engines);
}

export async function bundlePage(out) {
  rmSync(out, { recursive: true, force: true });
  mkdirSync(out, { recursive: true });
  copyPageFiles(out);
  await bundleStyles(out);
  const outputs = await bundle(out);
  for (const entry of ENTRIES) if (!outputs[entry]) throw new Error(`the bundle has no ${entry}`);
  const index = join(out, 'index.html');
  writeFileSync(index, bundledIndex(readFileSync(index, 'utf8'), outputs));
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const out = process.argv[2];
  if (!out) {
    console.error('usage: node tools/bundle-page.mjs OUT_DIR');
    process.exit(2);
  }
  if (!existsSync(join(uiDir, 'vendor'))) console.warn('ui/vendor is missing: run "node tools/copy-vendor.mjs" first');
  await bundlePage(resolve(out));
}
