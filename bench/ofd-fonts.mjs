// Embedded fonts of the corpus in headless Chromium: for every font file that a corpus
// document declares, its size, the median time of rebuildSfnt and of completing the
// tables it lacks, what they changed, and whether the web view accepts it as it is,
// rebuilt, and as it is finally loaded.
// Usage: node bench/ofd-fonts.mjs [runs]   (default 5)
import { readdirSync } from 'node:fs';
import { openBrowser, TEST_PAGE } from '../tests/support/browser.mjs';
import { corpus, corpusSkip } from '../tests/support/paths.mjs';
import { median, printTable } from './ofd-table.mjs';

const runs = Number(process.argv[2]) || 5;

async function fontsOf(page, file, n) {
  return page.evaluate(async ([url, n]) => {
    const ofd = await import('/ui/js/ofd.js');
    const { completeFont } = await import('/ui/js/ofd/font-complete.js');
    const { openZip } = await import('/ui/js/zip.js');
    const bytes = new Uint8Array(await (await fetch(url)).arrayBuffer());
    let doc;
    try { doc = await ofd.parseOfd(bytes); } catch (e) { return { error: e.message }; }
    ofd.releaseDocument(doc);
    const zip = await openZip(bytes);
    const accepts = async (b) => {
      try { await new FontFace('bench-probe', b).load(); return 'yes'; } catch { return 'no'; }
    };
    const seen = new Set();
    const out = [];
    for (const f of doc.fonts.values()) {
      if (!f.file || seen.has(f.file)) continue;
      seen.add(f.file);
      const raw = await zip.read(f.file).catch(() => undefined);
      if (!raw || !raw.length) { out.push({ file: f.file, missing: true }); continue; }
      const times = [];
      const completeTimes = [];
      let repaired;
      let completed;
      for (let k = 0; k < n; k++) {
        const t0 = performance.now();
        repaired = ofd.rebuildSfnt(raw);
        const t1 = performance.now();
        completed = completeFont(repaired, f.name);
        times.push(t1 - t0);
        completeTimes.push(performance.now() - t1);
      }
      out.push({
        file: f.file, name: f.name, size: raw.length, times, completeTimes, changed: repaired !== raw, completed: Boolean(completed),
        head: [...raw.subarray(0, 4)].map((b) => b.toString(16).padStart(2, '0')).join(''),
        before: await accepts(raw), after: await accepts(repaired), loaded: await accepts(completed?.bytes ?? repaired),
      });
    }
    return { fonts: out };
  }, [`/corpus/ofd/${encodeURIComponent(file)}`, n]);
}

async function main() {
  const dir = corpus('ofd');
  if (!dir) { console.log(corpusSkip('ofd')); return; }
  const ctx = await openBrowser();
  try {
    await ctx.page.goto(ctx.url(TEST_PAGE));
    const rows = [];
    let total = 0, before = 0, after = 0, loaded = 0;
    for (const file of readdirSync(dir).filter((f) => f.toLowerCase().endsWith('.ofd')).sort()) {
      const r = await fontsOf(ctx.page, file, runs);
      for (const f of r.fonts ?? []) {
        if (f.missing) { rows.push([file, f.file, '-', '-', '-', 'missing', '-', '-', '-']); continue; }
        total++;
        before += f.before === 'yes';
        after += f.after === 'yes';
        loaded += f.loaded === 'yes';
        const result = `${f.changed ? 'rebuilt' : 'unchanged'}${f.completed ? ', completed' : ''} (${f.head})`;
        rows.push([file, f.file.split('/').pop(), (f.size / 1024).toFixed(0), median(f.times).toFixed(2), median(f.completeTimes).toFixed(2), result, f.before, f.after, f.loaded]);
      }
    }
    printTable(`Corpus font files: rebuildSfnt and completeFont, median of ${runs} runs, and the web view's verdict`,
      ['document', 'font file', 'KiB', 'rebuild ms', 'complete ms', 'result', 'as is', 'rebuilt', 'loaded'], rows);
    console.log(`\n${total} font files: ${before} accepted as they are, ${after} after the rebuild, ${loaded} as loaded (rebuilt and completed)`);
  } finally {
    await ctx.close();
  }
}

await main();
