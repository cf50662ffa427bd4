// Every real OFD document of the shared corpus opens, and every page renders at each of
// the four view rotations without a page-level failure.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { corpus, corpusSkip } from '../support/paths.mjs';
import { openOfdBrowser } from './ofd-browser.mjs';

const dir = corpus('ofd');
const files = dir ? readdirSync(dir).filter((f) => f.toLowerCase().endsWith('.ofd')).sort() : [];
let ctx;
before(async () => { if (dir) ctx = await openOfdBrowser(); });
after(async () => { await ctx?.close(); });

test('every corpus document opens and renders every page at 0, 90, 180 and 270 degrees', { skip: corpusSkip('ofd') }, async () => {
  assert.ok(files.length > 0, 'the corpus holds OFD documents');
  const failures = [];
  for (const file of files) {
    const r = await ctx.page.evaluate(async (url) => {
      const out = { pages: 0, drawn: 0, failures: [] };
      let doc;
      try { doc = await openDoc(url); } catch (e) { out.failures.push(`open: ${e.message}`); return out; }
      out.pages = doc.pages.length;
      for (let i = 0; i < doc.pages.length; i++) {
        for (const rot of [0, 90, 180, 270]) {
          try {
            const svg = await ofd.renderPage(doc, i, rot);
            if (rot === 0) out.drawn += svg.querySelectorAll('text, path, image').length;
          } catch (e) { out.failures.push(`page ${i + 1} at ${rot}: ${e.message}`); }
        }
      }
      await ofd.releaseDocument(doc);
      return out;
    }, `/corpus/ofd/${encodeURIComponent(file)}`);
    failures.push(...r.failures.map((f) => `${file}: ${f}`));
    if (!r.failures.length && r.drawn === 0) failures.push(`${file}: nothing drawn on ${r.pages} pages`);
  }
  assert.deepEqual(failures, []);
});
