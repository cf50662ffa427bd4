// Contact sheets of OFD documents: every page of every OFD in a folder drawn by our engine
// in Chromium at a modest size, laid out on one PNG sheet per document. The sheet page
// lies beside the viewer's so that the page's own files (./vendor/) resolve as there.
// Usage: node tools/contact-sheet.mjs <folder with .ofd files> <output folder> [page width px]
import { mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { basename, join, resolve } from 'node:path';
import { launchChromium } from '../tests/support/browser.mjs';
import { startServer } from '../tests/support/server.mjs';

const [inDir, outDir, widthArg] = process.argv.slice(2);
if (!inDir || !outDir) {
  console.error('usage: node tools/contact-sheet.mjs <folder with .ofd files> <output folder> [page width px]');
  process.exit(2);
}
const pageWidth = Number(widthArg) || 240;
const files = readdirSync(inDir).filter((f) => f.toLowerCase().endsWith('.ofd')).sort();
mkdirSync(outDir, { recursive: true });

const SHEET_PAGE = '<!doctype html><html><head><meta charset="utf-8"></head><body style="margin:0;background:#d8d8d8;font:13px sans-serif"></body></html>';
const server = await startServer({ mounts: { '/ui/__sheet__.html': { body: SHEET_PAGE, type: 'text/html; charset=utf-8' } } });
const chrome = await launchChromium();
const page = chrome.context.pages()[0] || (await chrome.context.newPage());
await page.setViewportSize({ width: 1400, height: 900 });

for (const file of files) {
  server.mounts['/__doc__.ofd'] = { body: readFileSync(join(inDir, file)) };
  await page.goto(`${server.url}/ui/__sheet__.html`);
  const summary = await page.evaluate(async ({ name, pageWidth }) => {
    const ofd = await import('/ui/js/ofd.js');
    const bytes = new Uint8Array(await (await fetch('/__doc__.ofd')).arrayBuffer());
    const sheet = document.createElement('div');
    sheet.id = 'sheet';
    sheet.style.cssText = 'display:inline-flex;flex-wrap:wrap;gap:12px;padding:12px;max-width:1360px;background:#d8d8d8';
    const title = document.createElement('div');
    title.style.cssText = 'flex-basis:100%;font-weight:bold';
    sheet.appendChild(title);
    document.body.appendChild(sheet);
    let doc;
    try { doc = await ofd.parseOfd(bytes); } catch (e) { title.textContent = `${name}: ${e.message}`; return `${name}: ${e.message}`; }
    title.textContent = `${name} · ${doc.pages.length} 页`;
    let failed = 0;
    for (let i = 0; i < doc.pages.length; i++) {
      const cell = document.createElement('figure');
      cell.style.cssText = `margin:0;width:${pageWidth}px`;
      try {
        const svg = await ofd.renderPage(doc, i);
        svg.style.width = `${pageWidth}px`;
        svg.style.height = 'auto';
        svg.style.boxShadow = '0 1px 3px rgba(0,0,0,.4)';
        cell.appendChild(svg);
      } catch (e) {
        failed++;
        cell.textContent = e.message;
      }
      const cap = document.createElement('figcaption');
      cap.textContent = String(i + 1);
      cap.style.textAlign = 'center';
      cell.appendChild(cap);
      sheet.appendChild(cell);
    }
    await document.fonts.ready;
    await new Promise((ok) => setTimeout(ok, 300));
    return `${name}: ${doc.pages.length} pages${failed ? `, ${failed} failed` : ''}`;
  }, { name: file, pageWidth });
  const out = join(outDir, `${basename(file, '.ofd')}.png`);
  await page.locator('#sheet').screenshot({ path: out });
  console.log(`${summary} → ${resolve(out)}`);
}
await chrome.close();
await server.close();
