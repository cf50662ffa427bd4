// The ZIP reader's index of entry names, kept as hashes of the records' name bytes: it finds
// what a table of decoded, normalised names finds, for every name and for names it lacks.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { NameIndex, normalize } from '../../ui/js/zip/name-index.js';

const HEADER = 46;
const utf8 = new TextDecoder();

/** Directory-like bytes: one record per raw name (Uint8Array or text), only the name's length and bytes filled. */
function records(rawNames) {
  const raws = rawNames.map((n) => (typeof n === 'string' ? new TextEncoder().encode(n) : n));
  const bytes = new Uint8Array(raws.reduce((sum, r) => sum + HEADER + r.length, 0));
  const dv = new DataView(bytes.buffer);
  const positions = [];
  let pos = 0;
  for (const raw of raws) {
    dv.setUint16(pos + 28, raw.length, true);
    bytes.set(raw, pos + HEADER);
    positions.push(pos);
    pos += HEADER + raw.length;
  }
  return { bytes, dv, raws, positions };
}

/** The table the reader kept before: decoded names, the later duplicate winning, the first folded name found. */
function reference(raws, positions) {
  const exact = new Map();
  raws.forEach((raw, k) => exact.set(normalize(utf8.decode(raw)), positions[k]));
  const folded = new Map();
  for (const name of exact.keys()) if (!folded.has(name.toLowerCase())) folded.set(name.toLowerCase(), name);
  return { exact, folded };
}

function indexOf(rawNames) {
  const dir = records(rawNames);
  const index = new NameIndex(dir.bytes, dir.dv);
  for (const pos of dir.positions) index.add(pos);
  return { index, ...reference(dir.raws, dir.positions) };
}

const TRICKY = [
  './Doc_0/Document.xml', '/a.xml', 'Doc_0\\Document.xml', '.\\./b.xml', '\\./c.xml', '././/d.xml', 'B.XML',
  'DOC_0/Res/Image_4.JPEG', 'c.xml', 'C.xml', '文档/页面_1.xml', '文档/页面_1.XML', 'Ärger.xml', 'ärger.xml',
  '\u212Aelvin.xml', 'kelvin.xml', new Uint8Array([0x61, 0xff, 0x2e, 0x78]), 'x'.repeat(300), '', '/',
];

test('every name, duplicate and case-folded name is found as the decoded table finds it', () => {
  // thousands of pages, so that the tables grow several times, with the tricky names among them
  const names = [...TRICKY, ...Array.from({ length: 5000 }, (_, i) => `Doc_0/Pages/Page_${i}/Content.xml`), ...TRICKY.slice(0, 4)];
  const { index, exact, folded } = indexOf(names);
  assert.equal(index.size, exact.size);
  assert.deepEqual(index.names(), [...exact.keys()]);
  for (const [name, pos] of exact) assert.equal(index.find(name), pos, name);
  const asked = [...exact.keys()].flatMap((n) => [n.toUpperCase(), n.toLowerCase(), `${n}.missing`]);
  asked.push('b.xml', 'doc_0/res/image_4.jpeg', 'KELVIN.XML', '文档/页面_1.Xml', 'nothing/here.xml');
  for (const name of asked) {
    assert.equal(index.find(name), exact.get(name), `exact ${name}`);
    assert.equal(index.findFolded(name), folded.get(name.toLowerCase()), `folded ${name}`);
  }
});

test('the later record of a name is the one read; the name keeps its first place', () => {
  const { index } = indexOf(['a.xml', 'b.xml', './a.xml']);
  assert.deepEqual(index.names(), ['a.xml', 'b.xml']);
  assert.equal(index.find('a.xml'), index.positions()[0]);
  assert.ok(index.positions()[0] > index.positions()[1], 'the second record of a.xml');
});
