// The page the program compiles in: ui/ with its modules bundled. Every file a page, a
// preload, an engine list or an import names must be there, and nothing may still load a
// module of ui/js one by one.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, posix } from 'node:path';
import { uiDir } from '../support/paths.mjs';
import { ENTRIES, STYLE_SHEET, bundlePage, plainScripts, importClosure } from '../../tools/bundle-page.mjs';
import { ENGINE_LIST_ID } from '../../tools/module-preload.mjs';

let out;
before(async () => {
  out = mkdtempSync(join(tmpdir(), 'lumvo-page-'));
  await bundlePage(out);
});
after(() => rmSync(out, { recursive: true, force: true }));

const files = (dir) => readdirSync(dir, { recursive: true }).map((f) => String(f).split('\\').join('/'));
const read = (rel) => readFileSync(join(out, rel), 'utf8');

test('plain scripts are told from modules by their tags', () => {
  const html = '<script src="a.js"></script><script type="module" src="m.js"></script><script>inline()</script><SCRIPT SRC="b.js" defer></SCRIPT>';
  assert.deepEqual(plainScripts(html), ['a.js', 'b.js']);
});

test('a file\'s static closure follows import statements once each, import() only when asked', () => {
  const outputs = {
    'a.js': { imports: [{ path: 'b.js', kind: 'import-statement' }, { path: 'lazy.js', kind: 'dynamic-import' }] },
    'b.js': { imports: [{ path: 'c.js', kind: 'import-statement' }, { path: 'a.js', kind: 'import-statement' }] },
    'c.js': { imports: [] },
    'lazy.js': { imports: [] },
  };
  assert.deepEqual(importClosure(outputs, 'a.js'), ['a.js', 'b.js', 'c.js']);
  assert.deepEqual(importClosure(outputs, 'a.js', { lazy: true }), ['a.js', 'b.js', 'c.js', 'lazy.js'], 'with the lazy ones');
});

test('each entry module keeps its path; no other module of ui/js is left', () => {
  const js = files(join(out, 'js')).filter((f) => f.endsWith('.js')).map((f) => `js/${f}`);
  for (const entry of ENTRIES) assert.ok(js.includes(entry), entry);
  const plain = plainScripts(read('index.html'));
  const stray = js.filter((f) => !ENTRIES.includes(f) && !plain.includes(f) && !f.startsWith('js/chunks/'));
  assert.deepEqual(stray, []);
  for (const script of plain) assert.equal(read(script), readFileSync(join(uiDir, script), 'utf8'), script);
});

test('every file the built page names is there: preloads, engine lists, scripts and imports', () => {
  const html = read('index.html');
  const named = [...html.matchAll(/<(?:link|script)\b[^>]*\b(?:href|src)="([^"]+)"/g)].map((m) => m[1]);
  const lists = JSON.parse(new RegExp(`<script type="application/json" id="${ENGINE_LIST_ID}">(.*?)</script>`).exec(html)[1]);
  assert.ok(lists.ofd.includes('js/ofd.js') && lists.pdf.includes('js/pdf.js'), 'each engine list starts at its entry');
  // what the OFD reader imports lazily (a page's seals) is fetched with the rest
  assert.ok(lists.ofd.some((f) => /^js\/chunks\/parser-/.test(f)) && lists.ofd.some((f) => /^js\/chunks\/render-/.test(f)), lists.ofd.join(' '));
  for (const path of [...named, ...lists.ofd, ...lists.pdf]) assert.ok(existsSync(join(out, path)), path);
  assert.ok(html.includes('<link rel="modulepreload" href="js/engine/warm-up.js">'), 'the first script\'s import is preloaded');

  let imports = 0;
  for (const file of files(join(out, 'js')).filter((f) => f.endsWith('.js'))) {
    const source = read(`js/${file}`);
    for (const m of source.matchAll(/(?:\bfrom|\bimport\(?)\s*"(\.{1,2}\/[^"]+)"/g)) {
      const target = posix.join(posix.dirname(`js/${file}`), m[1]);
      assert.ok(existsSync(join(out, target)), `${file} imports ${m[1]}`);
      imports += 1;
    }
  }
  assert.ok(imports > 10, `the bundle's files import each other (${imports} found)`);
});

test('the style sheet comes in one file; the vendor files are copied', () => {
  const css = read(STYLE_SHEET);
  assert.doesNotMatch(css, /@import/);
  assert.match(css, /--bg:/);
  assert.deepEqual(files(join(out, 'css')), ['app.css'], 'the sheets put in line are not shipped beside it');
  assert.ok(existsSync(join(out, 'vendor', 'pdf.min.js')) || !existsSync(join(uiDir, 'vendor')), 'vendor/pdf.min.js');
});
