// Draws the product logo that the page shows (ui/img/logo.png, 192 × 192 px, shown at 96 × 96)
// from its drawing, packaging/lumvo.svg, the same source as the desktop icons of the package.
// Usage: node tools/make-logo.mjs   (needs rsvg-convert, Debian package librsvg2-bin)
import { execFileSync } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const svg = join(root, 'packaging', 'lumvo.svg');
const out = join(root, 'ui', 'img', 'logo.png');
execFileSync('rsvg-convert', ['--width', '192', '--height', '192', '--output', out, svg], { stdio: 'inherit' });
console.log(`wrote ${out}`);
