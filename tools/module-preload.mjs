// Lists, in ui/index.html, every module the page's first script imports (directly or not)
// as a module preload: the web view then fetches them all at once instead of one level of
// imports after another (about ten round trips through the app scheme at start). The same
// for each engine, loaded on demand: a JSON block of index.html lists its modules, read by
// the first script (a plain one, which cannot import) and the warm-up to preload them the
// moment a document's kind is known.
// Usage: node tools/module-preload.mjs [--check]   (--check: exit 1 when a list is stale)
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const uiDir = join(dirname(fileURLToPath(import.meta.url)), '..', 'ui');
export const ENTRY = 'js/app/main.js';
// What the plain first script (js/app/first-requests.js) imports at once: listed ahead of
// the viewer's modules, so the engine's warm-up is not queued behind them.
export const FIRST_IMPORT = 'js/engine/warm-up.js';
export const BEGIN = '<!-- modules the first script imports, fetched at once (tools/module-preload.mjs) -->';
export const END = '<!-- end of the module list -->';
export const ENGINE_ENTRIES = { ofd: 'js/ofd.js', pdf: 'js/pdf.js' };
export const ENGINES_BEGIN = '<!-- each engine\'s modules, preloaded once a document\'s kind is known (tools/module-preload.mjs) -->';
export const ENGINES_END = '<!-- end of the engine lists -->';
export const ENGINE_LIST_ID = 'engineModules';

/** The relative specifiers of a module's static imports and re-exports (not import()). */
export function staticImports(source) {
  const found = [];
  const pattern = /^[ \t]*(?:import|export)\b(?:[^'";()]*?\bfrom)?\s*['"](\.{1,2}\/[^'"]+)['"]/gm;
  for (const m of source.matchAll(pattern)) found.push(m[1]);
  return found;
}

/** Every module reached from `entry` by static imports, breadth first, relative to `root`; the entry left out. */
export function moduleGraph(root, entry, read = (p) => readFileSync(p, 'utf8')) {
  const start = resolve(root, entry);
  const seen = new Set([start]);
  const queue = [start];
  const order = [];
  while (queue.length) {
    const file = queue.shift();
    for (const specifier of staticImports(read(file))) {
      const next = resolve(dirname(file), specifier);
      if (seen.has(next)) continue;
      seen.add(next);
      queue.push(next);
      order.push(relative(root, next).split('\\').join('/'));
    }
  }
  return order;
}

/** The page's module list: the first script's import and its graph, then the viewer's modules. */
export function pageModules(root, read = undefined) {
  const first = [FIRST_IMPORT, ...moduleGraph(root, FIRST_IMPORT, read)];
  return [...new Set([...first, ...moduleGraph(root, ENTRY, read)])];
}

/** `html` with the text between the markers `begin` and `end` replaced by `block`. */
function between(html, begin, end, block) {
  const from = html.indexOf(begin);
  const to = html.indexOf(end);
  if (from < 0 || to < from) throw new Error(`index.html has no generated block (${begin} … ${end})`);
  return `${html.slice(0, from + begin.length)}\n${block}${html.slice(to)}`;
}

/** `html` with the block between the markers holding one preload per module. */
export function withPreloads(html, modules) {
  return between(html, BEGIN, END, modules.map((m) => `<link rel="modulepreload" href="${m}">\n`).join(''));
}

/** The engines' module lists: each engine's entry and what it imports, relative to the page. */
export function engineModules(root, entries = ENGINE_ENTRIES, read = undefined) {
  return Object.fromEntries(Object.entries(entries).map(([kind, entry]) => [kind, [entry, ...moduleGraph(root, entry, read)]]));
}

/** `html` with the engines' lists `lists` in its JSON block. */
export function withEngineLists(html, lists) {
  return between(html, ENGINES_BEGIN, ENGINES_END, `<script type="application/json" id="${ENGINE_LIST_ID}">${JSON.stringify(lists)}</script>\n`);
}

/** The page as it should be now: its module list and its engines' lists. */
export function generatedPage(html, root = uiDir) {
  return withEngineLists(withPreloads(html, pageModules(root)), engineModules(root));
}

/** Each generated file: its path and what it should hold now. */
function generated() {
  const html = join(uiDir, 'index.html');
  const now = existsSync(html) ? readFileSync(html, 'utf8') : '';
  return [{ file: html, now, next: generatedPage(now) }];
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const stale = generated().filter((g) => g.next !== g.now);
  if (process.argv.includes('--check')) {
    for (const g of stale) console.error(`${relative(uiDir, g.file)}: stale; run "node tools/module-preload.mjs"`);
    if (stale.length) process.exit(1);
  } else {
    for (const g of stale) writeFileSync(g.file, g.next);
  }
}
