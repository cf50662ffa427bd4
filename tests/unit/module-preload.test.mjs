// The module list of ui/index.html: every module the first script reaches by static
// imports, so the web view fetches them at once; import() and look-alikes stay out.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { uiDir } from '../support/paths.mjs';
import { BEGIN, END, ENGINE_LIST_ID, FIRST_IMPORT, engineModules, generatedPage, moduleGraph, pageModules, staticImports, withEngineLists, withPreloads } from '../../tools/module-preload.mjs';

test('static imports and re-exports are found; dynamic imports, bare names and text are not', () => {
  const cases = [
    ["import { a } from './a.js';", ['./a.js']],
    ["import {\n  a,\n  b,\n} from '../b.js';", ['../b.js']],
    ["import './side.js';", ['./side.js']],
    ["import * as z from \"./z.js\";", ['./z.js']],
    ["export { x } from './x.js';\nexport * from './y.js';", ['./x.js', './y.js']],
    ["const m = await import('./lazy.js');", []],
    ["  if (ok) import('./lazy.js');", []],
    ["import { chromium } from 'playwright-core';", []],
    ["const s = \"import './not.js'\";", []],
    ["export function f() {}\nexport const from = './no.js';", []],
  ];
  for (const [source, expected] of cases) assert.deepEqual(staticImports(source), expected, source);
});

test('the graph is every module reached once, breadth first, through cycles', () => {
  const files = {
    '/r/main.js': "import './a.js';\nimport './b.js';",
    '/r/a.js': "import { c } from './lib/c.js';",
    '/r/b.js': "import './a.js';\nconst late = () => import('./never.js');",
    '/r/lib/c.js': "import { b } from '../b.js';",
  };
  assert.deepEqual(moduleGraph('/r', 'main.js', (p) => files[p]), ['a.js', 'b.js', 'lib/c.js']);
});

test('ui/index.html lists the modules of the first script as they are now', () => {
  const html = readFileSync(join(uiDir, 'index.html'), 'utf8');
  assert.ok(html.includes(BEGIN) && html.includes(END), 'the module list markers');
  assert.equal(html, withPreloads(html, pageModules(uiDir)), 'stale: run "node tools/module-preload.mjs"');
  const first = html.match(/<link rel="modulepreload" href="([^"]+)">/)[1];
  assert.equal(first, FIRST_IMPORT, 'the first script\'s import is fetched first');
  assert.match(readFileSync(join(uiDir, 'js/app/first-requests.js'), 'utf8'), new RegExp(`'\\.\\./${FIRST_IMPORT.replace('js/', '')}'`),
    'the first script imports what the list puts first');
});

test('ui/index.html runs the first requests as a plain script before the stylesheet and the modules', () => {
  const html = readFileSync(join(uiDir, 'index.html'), 'utf8');
  const head = html.slice(0, html.indexOf('</head>'));
  const tags = [...head.matchAll(/<(script|link)\b([^>]*)>/g)].map(([, tag, attrs]) => ({ tag, attrs }));
  const at = (pred) => tags.findIndex(pred);
  const first = at((t) => t.tag === 'script' && /src="js\/app\/first-requests\.js"/.test(t.attrs));
  assert.ok(first >= 0, 'first-requests.js is loaded by the page');
  assert.doesNotMatch(tags[first].attrs, /type="module"|async|defer/, 'a plain script, run as soon as it arrives');
  assert.ok(first < at((t) => t.tag === 'link' && /rel="stylesheet"/.test(t.attrs)), 'ahead of the stylesheet');
  assert.ok(first < at((t) => /type="module"/.test(t.attrs)), 'ahead of every module');
  for (const { attrs } of tags) {
    const src = /\b(?:src|href)="([^"]+)"/.exec(attrs)?.[1];
    if (src) assert.ok(existsSync(join(uiDir, src)), `${src} exists`);
  }
});

test('each engine\'s module list is its entry and everything it imports, as it is now', async () => {
  const files = {
    '/r/js/ofd.js': "import './ofd/a.js';",
    '/r/js/ofd/a.js': "import '../zip.js';\nconst later = () => import('../exporter.js');",
    '/r/js/zip.js': '',
    '/r/js/pdf.js': '',
  };
  const lists = engineModules('/r', { ofd: 'js/ofd.js', pdf: 'js/pdf.js' }, (p) => files[p]);
  assert.deepEqual(lists, { ofd: ['js/ofd.js', 'js/ofd/a.js', 'js/zip.js'], pdf: ['js/pdf.js'] });
  // The page carries them as a JSON block that a plain script can read before any module.
  const html = readFileSync(join(uiDir, 'index.html'), 'utf8');
  assert.equal(html, generatedPage(html), 'stale: run "node tools/module-preload.mjs"');
  const block = html.match(new RegExp(`<script type="application/json" id="${ENGINE_LIST_ID}">(.*?)</script>`))?.[1];
  assert.deepEqual(JSON.parse(block), engineModules(uiDir));
  assert.ok(html.indexOf(`id="${ENGINE_LIST_ID}"`) < html.indexOf('js/app/first-requests.js'), 'the lists come before the first script');
  assert.throws(() => withEngineLists('<html></html>', lists), /no generated block/);
});
