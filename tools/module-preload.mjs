// Lists, in ui/index.html, every module the page's first script imports (directly or not)
// as a module preload: the web view then fetches them all at once instead of one level of
// imports after another (about ten round trips through the app scheme at start).
// Usage: node tools/module-preload.mjs [--check]   (--check: exit 1 when the list is stale)
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const uiDir = join(dirname(fileURLToPath(import.meta.url)), '..', 'ui');
export const ENTRY = 'js/app/main.js';
export const BEGIN = '<!-- modules the first script imports, fetched at once (tools/module-preload.mjs) -->';
export const END = '<!-- end of the module list -->';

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

/** `html` with the block between the markers holding one preload per module. */
export function withPreloads(html, modules) {
  const from = html.indexOf(BEGIN);
  const to = html.indexOf(END);
  if (from < 0 || to < from) throw new Error(`index.html has no module list (${BEGIN} … ${END})`);
  const links = modules.map((m) => `<link rel="modulepreload" href="${m}">\n`).join('');
  return `${html.slice(0, from + BEGIN.length)}\n${links}${html.slice(to)}`;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const file = join(uiDir, 'index.html');
  const html = readFileSync(file, 'utf8');
  const next = withPreloads(html, moduleGraph(uiDir, ENTRY));
  if (process.argv.includes('--check')) {
    if (next !== html) {
      console.error('ui/index.html: the module list is stale; run "node tools/module-preload.mjs"');
      process.exit(1);
    }
  } else if (next !== html) {
    writeFileSync(file, next);
  }
}
