// Copies the PDF.js distribution files that the page loads on first use
// (script, worker, packed CMaps, standard fonts) from node_modules into ui/vendor/.
import { cpSync, existsSync, mkdirSync, readdirSync, rmSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const dist = join(root, 'node_modules', 'pdfjs-dist');
const out = join(root, 'ui', 'vendor');

if (!existsSync(join(dist, 'build', 'pdf.min.js'))) {
  console.error('pdfjs-dist is not installed: run "npm ci" first');
  process.exit(1);
}

rmSync(out, { recursive: true, force: true });
mkdirSync(join(out, 'cmaps'), { recursive: true });
mkdirSync(join(out, 'standard_fonts'), { recursive: true });
for (const f of ['pdf.min.js', 'pdf.worker.min.js']) cpSync(join(dist, 'build', f), join(out, f));
const copyMatching = (sub, test) => {
  let n = 0;
  for (const f of readdirSync(join(dist, sub))) {
    if (!test(f)) continue;
    cpSync(join(dist, sub, f), join(out, sub, f));
    n++;
  }
  return n;
};
const cmaps = copyMatching('cmaps', (f) => f.endsWith('.bcmap'));
const fonts = copyMatching('standard_fonts', (f) => f.endsWith('.pfb') || f.endsWith('.ttf'));
console.log(`ui/vendor: PDF.js script and worker, ${cmaps} CMaps, ${fonts} standard fonts`);
