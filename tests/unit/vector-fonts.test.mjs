// Font subsets of the vector PDF writer: the kept glyphs are the same bytes under the same
// glyph numbers (TrueType) or CIDs (CID-keyed CFF), the others are dropped or emptied, and
// a CFF program keeps only the subroutines its kept glyphs call.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { openFace } from '../../ui/js/exporter/vector/fonts/sfnt-face.js';
import { subsetTrueType } from '../../ui/js/exporter/vector/fonts/truetype-subset.js';
import { subsetCff } from '../../ui/js/exporter/vector/fonts/cff-subset.js';
import { toUnicodeCMap } from '../../ui/js/exporter/vector/fonts/to-unicode.js';
import { readCff, readIndex, readDict } from '../../ui/js/ofd/cff.js';
import { buildTtf } from '../../tools/lib/ttf-build.mjs';
import { buildBareCff } from '../../tools/lib/cff-build.mjs';
import { sampleGlyphs } from '../../tools/lib/sample-glyphs.mjs';

const NOTO = '/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc';

/** Each glyph's outline bytes by the face's loca table. */
function glyphBytes(face) {
  const loca = face.tables.get('loca');
  const dv = new DataView(loca.buffer, loca.byteOffset, loca.byteLength);
  const at = (g) => (face.indexToLocFormat ? dv.getUint32(4 * g) : 2 * dv.getUint16(2 * g));
  return Array.from({ length: face.glyphCount }, (_, g) => face.glyf.subarray(at(g), at(g + 1)));
}

const charStringsOf = (cff) => {
  const top = readDict(readIndex(cff, readIndex(cff, cff[2]).end).items[0]);
  return readIndex(cff, top.get(17)[0]).items;
};

describe('TrueType subsets', () => {
  const face = openFace(buildTtf(sampleGlyphs(), { familyName: 'Lumvo Sample', psName: 'LumvoSample' }));
  const used = new Set(['山', '8'].map((ch) => face.glyphOf(ch.codePointAt(0))));

  test('the kept glyphs keep their numbers, outlines, advances and the character map of the face', () => {
    const sub = openFace(subsetTrueType(face, used));
    assert.equal(sub.glyphCount, face.glyphCount);
    const before = glyphBytes(face);
    const after = glyphBytes(sub);
    for (let g = 0; g < face.glyphCount; g++) {
      const kept = used.has(g) || g === 0;
      assert.deepEqual([...after[g]], kept ? [...before[g]] : [], `glyph ${g}`);
      assert.equal(sub.advance(g), face.advance(g));
    }
    assert.equal(sub.postscriptName, '', 'names and character maps are not carried: the PDF names the font');
  });
});

describe('CFF subsets', () => {
  test('a CID-keyed program keeps only the kept glyphs, each under its CID and with its charstring', () => {
    const cff = buildBareCff([{ cid: 17, box: [0, 0, 500, 500], advance: 1000 }, { cid: 4000, box: [50, 0, 450, 700], advance: 600 }, { cid: 31, box: [0, 0, 100, 100], advance: 500 }]);
    const { bytes, cidOf } = subsetCff(cff, new Set([2]));
    assert.equal(cidOf(2), 4000);
    const read = readCff(bytes);
    assert.deepEqual(read.cids, [0, 4000]);
    assert.deepEqual(read.widths, [500, 600]);
    assert.deepEqual(charStringsOf(bytes).map((c) => [...c]), [0, 2].map((g) => [...charStringsOf(cff)[g]]));
  });

  test('a system CJK face: a few glyphs keep their CIDs, widths and charstrings, and the program shrinks to a small part', { skip: !existsSync(NOTO) && 'Noto Serif CJK not installed' }, () => {
    const face = openFace(new Uint8Array(readFileSync(NOTO)), 2);
    const used = [...'重庆发票金额'].map((ch) => face.glyphOf(ch.codePointAt(0)));
    const { bytes, cidOf } = subsetCff(face.cff, new Set(used));
    const original = readCff(face.cff);
    const read = readCff(bytes);
    const kept = [0, ...used].sort((a, b) => a - b);
    assert.deepEqual(read.cids, kept.map((g) => original.cids[g]));
    assert.deepEqual(read.widths, kept.map((g) => original.widths[g]));
    for (const g of used) assert.equal(cidOf(g), original.cids[g]);
    const [before, after] = [charStringsOf(face.cff), charStringsOf(bytes)];
    kept.forEach((g, i) => assert.deepEqual([...after[i]], [...before[g]]));
    assert.ok(bytes.length < face.cff.length / 50, `${bytes.length} of ${face.cff.length} bytes`);
  });
});

test('the ToUnicode map gives every code its text, in blocks of at most 100', () => {
  const codes = new Map(Array.from({ length: 150 }, (_, i) => [i + 1, i === 0 ? '\u{20000}' : String.fromCharCode(0x4e00 + i)]));
  codes.set(200, '');
  const cmap = toUnicodeCMap(codes);
  assert.deepEqual([...cmap.matchAll(/(\d+) beginbfchar/g)].map((m) => Number(m[1])), [100, 50]);
  assert.match(cmap, /<0001> <D840DC00>/);
  assert.match(cmap, /<0002> <4E01>/);
  assert.doesNotMatch(cmap, /<00C8>/);
});
