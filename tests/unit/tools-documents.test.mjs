// The document tools: the TrueType writer's fonts hold together, the sample document and
// the generator write what their callers rely on, the same bytes on every run.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openZip } from '../../ui/js/zip.js';
import { rebuildSfnt } from '../../ui/js/ofd/sfnt.js';
import { buildTtf, sfntChecksum, FAULTS } from '../../tools/lib/ttf-build.mjs';
import { sampleGlyphs } from '../../tools/lib/sample-glyphs.mjs';
import { makeSampleOfd } from '../../tools/make-sample-ofd.mjs';
import { generateOfd } from '../../tools/gen-ofd.mjs';
import { repoRoot } from '../support/paths.mjs';

const run = (script, args) => spawnSync(process.execPath, [join(repoRoot, 'tools', script), ...args], { encoding: 'utf8' });

describe('TrueType writer', () => {
  for (const options of [{}, { format12: true }, { glyphArray: true }]) {
    test(`a well-formed font ${JSON.stringify(options)} is already in the repaired layout`, () => {
      const font = buildTtf(sampleGlyphs(), options);
      assert.equal(sfntChecksum(font), 0xb1b0afba);
      assert.deepEqual(rebuildSfnt(font), font, 'sorted, padded, checksummed as the repair would');
    });
  }
  test('each fault option changes the font', () => {
    const clean = buildTtf(sampleGlyphs());
    for (const fault of FAULTS) assert.notDeepEqual(buildTtf(sampleGlyphs(), { [fault]: true }), clean, fault);
  });
});

describe('sample document tool', () => {
  test('writes the same package as makeSampleOfd into a new folder, every time', () => {
    const dir = mkdtempSync(join(tmpdir(), 'lumvo-sample-'));
    try {
      const out = join(dir, 'build', 'sample', 'lumvo-sample.ofd');
      execFileSync(process.execPath, [join(repoRoot, 'tools', 'make-sample-ofd.mjs'), out]);
      const first = readFileSync(out);
      execFileSync(process.execPath, [join(repoRoot, 'tools', 'make-sample-ofd.mjs'), out]);
      assert.deepEqual(readFileSync(out), first);
      assert.deepEqual(first, makeSampleOfd());
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test('without an output path it explains its use and fails', () => {
    const r = run('make-sample-ofd.mjs', []);
    assert.equal(r.status, 2);
    assert.match(r.stderr, /usage: node tools\/make-sample-ofd\.mjs <output\.ofd>/);
  });

  test('holds two A4 pages, a PNG and an embedded TrueType font', async () => {
    const zip = await openZip(makeSampleOfd());
    const names = zip.names();
    assert.deepEqual(names.filter((n) => n.includes('/Pages/')).sort(), ['Doc_0/Pages/Page_0/Content.xml', 'Doc_0/Pages/Page_1/Content.xml']);
    assert.match(await zip.text('Doc_0/Document.xml'), /<ofd:PhysicalBox>0 0 210 297<\/ofd:PhysicalBox>/);
    const png = await zip.read('Doc_0/Res/image_5.png');
    assert.deepEqual([...png.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10]);
    const font = await zip.read('Doc_0/Res/font_3.ttf');
    assert.equal(new DataView(font.buffer, font.byteOffset).getUint32(0), 0x00010000);
  });
});

describe('document generator', () => {
  test('writes the requested number of pages, each drawing the one shared image', async () => {
    const zip = await openZip(generateOfd(12));
    const pages = zip.names().filter((n) => n.endsWith('/Content.xml'));
    assert.equal(pages.length, 12);
    for (const p of [pages[0], pages[11]]) assert.match(await zip.text(p), /<ofd:ImageObject [^>]*ResourceID="5"/);
    assert.equal(zip.names().filter((n) => n.endsWith('.png')).length, 1);
  });

  test('is deterministic, and --stored writes stored entries', () => {
    assert.deepEqual(generateOfd(3), generateOfd(3));
    const stored = generateOfd(3, { method: 0 });
    assert.equal(stored.readUInt16LE(8), 0, 'method of the first local header');
  });

  const bad = [[], ['--pages', '10'], ['--pages', '0', 'x.ofd'], ['--pages', 'many', 'x.ofd']];
  for (const args of bad) {
    test(`refuses ${JSON.stringify(args)} with its usage`, () => {
      const r = run('gen-ofd.mjs', args);
      assert.equal(r.status, 2);
      assert.match(r.stderr, /usage: node tools\/gen-ofd\.mjs --pages N/);
    });
  }
});
