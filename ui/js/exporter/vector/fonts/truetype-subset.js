// A TrueType face cut down to the glyphs a document uses: glyph numbers stay as they are,
// every other glyph is left empty, and only the tables a PDF reader needs are kept.
import { layOut, tagKey } from '../../../ofd/sfnt.js';

const KEPT = ['head', 'hhea', 'maxp', 'hmtx', 'cvt ', 'fpgm', 'prep'];
const view = (b) => new DataView(b.buffer, b.byteOffset, b.byteLength);

function glyphRange(face, loca, g) {
  const dv = view(loca);
  const long = face.indexToLocFormat === 1;
  const at = (i) => (long ? dv.getUint32(4 * i) : dv.getUint16(2 * i) * 2);
  if ((long ? 4 : 2) * (g + 2) > loca.length) return [0, 0];
  const start = at(g);
  const end = at(g + 1);
  return end > start && end <= face.glyf.length ? [start, end] : [0, 0];
}

/** Glyphs that a composite glyph is made of. */
function components(data) {
  const out = [];
  if (data.length < 10 || view(data).getInt16(0) >= 0) return out;
  const dv = view(data);
  let at = 10;
  for (;;) {
    if (at + 4 > data.length) break;
    const flags = dv.getUint16(at);
    out.push(dv.getUint16(at + 2));
    at += 4 + (flags & 1 ? 4 : 2);
    if (flags & 8) at += 2; else if (flags & 0x40) at += 4; else if (flags & 0x80) at += 8;
    if (!(flags & 0x20)) break;
  }
  return out;
}

/** The used glyphs with every glyph their composites are made of, and glyph 0. */
function closure(face, loca, used) {
  const all = new Set([0, ...used]);
  const queue = [...all];
  while (queue.length) {
    const g = queue.pop();
    const [s, e] = glyphRange(face, loca, g);
    for (const c of components(face.glyf.subarray(s, e))) {
      if (c < face.glyphCount && !all.has(c)) { all.add(c); queue.push(c); }
    }
  }
  return all;
}

/** TrueType font bytes holding only the glyphs in `used` (a Set of glyph numbers). */
export function subsetTrueType(face, used) {
  const loca = face.tables.get('loca');
  if (!loca || !face.glyf) throw new Error('TrueType 字体缺少字形表');
  const keep = closure(face, loca, used);
  const pieces = [];
  let size = 0;
  const offsets = new Uint32Array(face.glyphCount + 1);
  for (let g = 0; g < face.glyphCount; g++) {
    offsets[g] = size;
    if (!keep.has(g)) continue;
    const [s, e] = glyphRange(face, loca, g);
    const data = face.glyf.subarray(s, e);
    pieces.push(data);
    size += data.length;
    if (size & 3) { const pad = 4 - (size & 3); pieces.push(new Uint8Array(pad)); size += pad; }
  }
  offsets[face.glyphCount] = size;
  const glyf = new Uint8Array(size);
  let at = 0;
  for (const p of pieces) { glyf.set(p, at); at += p.length; }
  const newLoca = new Uint8Array(4 * (face.glyphCount + 1));
  const lv = view(newLoca);
  offsets.forEach((o, i) => lv.setUint32(4 * i, o));
  const head = face.tables.get('head').slice();
  view(head).setInt16(50, 1);
  const tables = [{ tag: tagKey('glyf'), data: glyf }, { tag: tagKey('loca'), data: newLoca }];
  for (const tag of KEPT) {
    const data = tag === 'head' ? head : face.tables.get(tag);
    if (data) tables.push({ tag: tagKey(tag), data });
  }
  const header = new Uint8Array(12);
  const hv = view(header);
  hv.setUint32(0, 0x00010000);
  hv.setUint16(4, tables.length);
  const pow = 2 ** Math.floor(Math.log2(tables.length));
  hv.setUint16(6, pow * 16);
  hv.setUint16(8, Math.log2(pow));
  hv.setUint16(10, tables.length * 16 - pow * 16);
  return layOut(header, tables);
}
