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

/** ASCII letters only: "Ä" and the Kelvin sign stay as they are. */
const foldAscii = (name) => name.replace(/[A-Z]/g, (c) => c.toLowerCase());

/**
 * The table the reader kept before: decoded names, the later duplicate winning, the first
 * folded name found; and the first name met again once folded (folders aside).
 */
function reference(raws, positions) {
  const exact = new Map();
  const folded = new Map();
  let collision;
  raws.forEach((raw, k) => {
    const name = normalize(utf8.decode(raw));
    const key = foldAscii(name);
    const isFolder = name === '' || name.endsWith('/');
    if (collision === undefined && !isFolder && folded.has(key)) collision = folded.get(key);
    exact.set(name, positions[k]);
    if (!folded.has(key)) folded.set(key, name);
  });
  return { exact, folded, collision };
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
  const { index, exact, folded, collision } = indexOf(names);
  assert.equal(index.collision, collision);
  assert.equal(index.size, exact.size);
  assert.deepEqual(index.names(), [...exact.keys()]);
  for (const [name, pos] of exact) assert.equal(index.find(name), pos, name);
  const asked = [...exact.keys()].flatMap((n) => [n.toUpperCase(), n.toLowerCase(), `${n}.missing`]);
  asked.push('b.xml', 'doc_0/res/image_4.jpeg', 'KELVIN.XML', '文档/页面_1.Xml', 'nothing/here.xml');
  for (const name of asked) {
    assert.equal(index.find(name), exact.get(name), `exact ${name}`);
    assert.equal(index.findFolded(name), folded.get(foldAscii(name)), `folded ${name}`);
  }
});

test('the first pair of names equal once ASCII letter case is folded is the collision', () => {
  const cases = [
    [['Doc_0/A.xml', 'b.xml', 'doc_0/a.xml', 'B.XML'], 'Doc_0/A.xml'],
    [['文档/页A.xml', '文档/页a.xml'], '文档/页A.xml'],
    [['页Ä.xml', '页ä.xml', '\u212Aelvin.xml', 'kelvin.xml'], undefined],
    [['Doc_0/', 'doc_0/', './', '/'], undefined],
    [['a.xml', 'b.xml'], undefined],
  ];
  for (const [names, expected] of cases) assert.equal(indexOf(names).index.collision, expected, names.join(' '));
});

test('the later record of a name is the one read; the name keeps its first place', () => {
  const { index } = indexOf(['a.xml', 'b.xml', './a.xml']);
  assert.deepEqual(index.names(), ['a.xml', 'b.xml']);
  assert.equal(index.find('a.xml'), index.positions()[0]);
  assert.ok(index.positions()[0] > index.positions()[1], 'the second record of a.xml');
});
