// The PDF.js files that the build copies beside the page: the pinned release, its worker,
// the 168 packed CMaps and the 14 standard font files.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { repoRoot, uiDir } from '../support/paths.mjs';

const VERSION = '3.11.174';
const vendor = join(uiDir, 'vendor');
const skip = existsSync(vendor) ? false : 'ui/vendor is missing: run "node tools/copy-vendor.mjs"';

test('the lockfile pins the library release', () => {
  const lock = JSON.parse(readFileSync(join(repoRoot, 'package-lock.json'), 'utf8'));
  assert.equal(lock.packages['node_modules/pdfjs-dist'].version, VERSION);
  assert.equal(lock.packages[''].dependencies['pdfjs-dist'], VERSION);
});

test('ui/vendor holds script, worker, CMaps and standard fonts of that release', { skip }, () => {
  for (const f of ['pdf.min.js', 'pdf.worker.min.js']) {
    assert.ok(readFileSync(join(vendor, f), 'latin1').includes(`"${VERSION}"`), `${f} is release ${VERSION}`);
  }
  const count = (dir, ext) => readdirSync(join(vendor, dir)).filter((f) => f.endsWith(ext)).length;
  assert.deepEqual([count('cmaps', '.bcmap'), count('standard_fonts', '.pfb'), count('standard_fonts', '.ttf')], [168, 10, 4]);
});
