// Lists, in ui/index.html, every module the page's first script imports (directly or not)
// as a module preload: the web view then fetches them all at once instead of one level of
// imports after another (about ten round trips through the app scheme at start). The same
// for each engine, loaded on demand: ui/js/engine/engine-modules.js lists its modules for
// the warm-up to preload the moment a document's kind is known.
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
export const ENGINE_LIST = 'js/engine/engine-modules.js';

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

/** `html` with the block between the markers holding one preload per module. */
export function withPreloads(html, modules) {
  const from = html.indexOf(BEGIN);
  const to = html.indexOf(END);
  if (from < 0 || to < from) throw new Error(`index.html has no module list (${BEGIN} … ${END})`);
  const links = modules.map((m) => `<link rel="modulepreload" href="${m}">\n`).join('');
  return `${html.slice(0, from + BEGIN.length)}\n${links}${html.slice(to)}`;
}

/** The source of the engines' module lists: each engine's entry and what it imports, relative to the page. */
export function engineModules(root, entries = ENGINE_ENTRIES, read = undefined) {
  const lists = Object.entries(entries).map(([kind, entry]) => {
    const modules = [entry, ...moduleGraph(root, entry, read)];
    return `  ${kind}: [\n${modules.map((m) => `    '${m}',\n`).join('')}  ],\n`;
  });
  return `// Made by tools/module-preload.mjs: the modules each engine loads, relative to the page,
// for the warm-up to fetch at once.
export const ENGINE_MODULES = {\n${lists.join('')}};\n`;
}

/** Each generated file: its path and what it should hold now. */
function generated() {
  const html = join(uiDir, 'index.html');
  const list = join(uiDir, ENGINE_LIST);
  const read = (file) => (existsSync(file) ? readFileSync(file, 'utf8') : '');
  return [
    { file: html, now: read(html), next: withPreloads(read(html), pageModules(uiDir)) },
    { file: list, now: read(list), next: engineModules(uiDir) },
  ];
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
