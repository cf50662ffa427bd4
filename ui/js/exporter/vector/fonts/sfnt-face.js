// One face of an OpenType / TrueType font (also a face inside a collection): its tables,
// glyph count, metrics and the character → glyph map of its cmap.

const TAG_TTCF = 0x74746366;
const SFNT_VERSIONS = new Set([0x00010000, 0x74727565, 0x4f54544f]);

const tagText = (v) => String.fromCharCode(v >>> 24, (v >>> 16) & 255, (v >>> 8) & 255, v & 255);

function tableDirectory(bytes, dv, at) {
  if (!SFNT_VERSIONS.has(dv.getUint32(at))) throw new Error('不是可用的字体文件');
  const count = dv.getUint16(at + 4);
  const tables = new Map();
  for (let i = 0; i < count; i++) {
    const rec = at + 12 + 16 * i;
    const offset = dv.getUint32(rec + 8);
    const length = dv.getUint32(rec + 12);
    if (offset + length > bytes.length) throw new Error('字体文件已损坏');
    tables.set(tagText(dv.getUint32(rec)).replace('os/2', 'OS/2'), bytes.subarray(offset, offset + length));
  }
  return tables;
}

const view = (b) => new DataView(b.buffer, b.byteOffset, b.byteLength);

/** A cmap lookup (code point → glyph, 0 when absent) from the best Unicode subtable. */
function cmapLookup(cmap) {
  if (!cmap) return () => 0;
  const dv = view(cmap);
  const count = dv.getUint16(2);
  const subtables = [];
  for (let i = 0; i < count; i++) {
    const platform = dv.getUint16(4 + 8 * i);
    const encoding = dv.getUint16(6 + 8 * i);
    const offset = dv.getUint32(8 + 8 * i);
    if (offset + 4 > cmap.length) continue;
    subtables.push({ platform, encoding, offset, format: dv.getUint16(offset) });
  }
  const rank = (s) => {
    if (s.format === 12 && (s.platform === 3 || s.platform === 0)) return 4;
    if (s.format === 4 && ((s.platform === 3 && s.encoding === 1) || s.platform === 0)) return 3;
    if (s.format === 4 && s.platform === 3 && s.encoding === 0) return 2;
    return 0;
  };
  const best = subtables.filter((s) => rank(s) > 0).sort((a, b) => rank(b) - rank(a))[0];
  if (!best) return () => 0;
  if (best.format === 12) return format12(dv, best.offset);
  const lookup4 = format4(dv, best.offset);
  // A symbol cmap places its characters at U+F000 and on.
  return best.encoding === 0 && best.platform === 3 ? (c) => lookup4(c) || lookup4(0xf000 + (c & 0xff)) : lookup4;
}

function format4(dv, at) {
  const segX2 = dv.getUint16(at + 6);
  const ends = at + 14;
  const starts = ends + segX2 + 2;
  const deltas = starts + segX2;
  const ranges = deltas + segX2;
  return (c) => {
    if (c > 0xffff) return 0;
    let lo = 0;
    let hi = segX2 / 2 - 1;
    while (lo <= hi) {
      const mid = (lo + hi) >> 1;
      if (dv.getUint16(ends + 2 * mid) < c) lo = mid + 1; else hi = mid - 1;
    }
    const seg = lo;
    if (seg >= segX2 / 2) return 0;
    const start = dv.getUint16(starts + 2 * seg);
    if (c < start) return 0;
    const delta = dv.getUint16(deltas + 2 * seg);
    const rangeOffset = dv.getUint16(ranges + 2 * seg);
    if (!rangeOffset) return (c + delta) & 0xffff;
    const glyphAt = ranges + 2 * seg + rangeOffset + 2 * (c - start);
    if (glyphAt + 2 > dv.byteLength) return 0;
    const g = dv.getUint16(glyphAt);
    return g ? (g + delta) & 0xffff : 0;
  };
}

function format12(dv, at) {
  const groups = dv.getUint32(at + 12);
  return (c) => {
    let lo = 0;
    let hi = groups - 1;
    while (lo <= hi) {
      const mid = (lo + hi) >> 1;
      const rec = at + 16 + 12 * mid;
      const start = dv.getUint32(rec);
      const end = dv.getUint32(rec + 4);
      if (c < start) hi = mid - 1;
      else if (c > end) lo = mid + 1;
      else return dv.getUint32(rec + 8) + (c - start);
    }
    return 0;
  };
}

function postName(tables) {
  const name = tables.get('name');
  if (!name) return '';
  const dv = view(name);
  const count = dv.getUint16(2);
  const strings = dv.getUint16(4);
  for (let i = 0; i < count; i++) {
    const rec = 6 + 12 * i;
    if (dv.getUint16(rec + 6) !== 6) continue;
    const platform = dv.getUint16(rec);
    const length = dv.getUint16(rec + 8);
    const at = strings + dv.getUint16(rec + 10);
    const raw = name.subarray(at, at + length);
    const text = platform === 3 || platform === 0
      ? String.fromCharCode(...Array.from({ length: raw.length >> 1 }, (_, k) => (raw[2 * k] << 8) | raw[2 * k + 1]))
      : String.fromCharCode(...raw);
    const clean = text.replace(/[^\x21-\x7e]/g, '').replace(/[()<>[\]{}/%#]/g, '');
    if (clean) return clean;
  }
  return '';
}

/**
 * The face at `index` of font file bytes: { bytes, tables, glyphCount, unitsPerEm, cff,
 * glyphOf(codePoint), advance(glyph) in 1/1000 em, bbox, ascent, descent, postscriptName }.
 */
export function openFace(bytes, index = 0) {
  const dv = view(bytes);
  let at = 0;
  if (dv.getUint32(0) === TAG_TTCF) {
    const faces = dv.getUint32(8);
    if (index >= faces) throw new Error('字体集合中没有该字形');
    at = dv.getUint32(12 + 4 * index);
  }
  const tables = tableDirectory(bytes, dv, at);
  const head = tables.get('head');
  const hhea = tables.get('hhea');
  const maxp = tables.get('maxp');
  if (!head || !maxp) throw new Error('字体缺少必需的表');
  const hd = view(head);
  const unitsPerEm = hd.getUint16(18) || 1000;
  const scale = 1000 / unitsPerEm;
  const glyphCount = view(maxp).getUint16(4);
  const metrics = hhea ? view(hhea).getUint16(34) : 0;
  const hmtx = tables.get('hmtx');
  const hv = hmtx && view(hmtx);
  const advance = (g) => {
    if (!hv || !metrics) return 1000;
    const i = Math.min(g, metrics - 1);
    return 4 * i + 2 <= hmtx.length ? Math.round(hv.getUint16(4 * i) * scale) : 1000;
  };
  const hh = hhea && view(hhea);
  return {
    bytes,
    tables,
    glyphCount,
    unitsPerEm,
    cff: tables.get('CFF ') ?? null,
    glyf: tables.get('glyf') ?? null,
    glyphOf: cmapLookup(tables.get('cmap')),
    advance,
    bbox: [hd.getInt16(36), hd.getInt16(38), hd.getInt16(40), hd.getInt16(42)].map((v) => Math.round(v * scale)),
    ascent: hh ? Math.round(hh.getInt16(4) * scale) : 880,
    descent: hh ? Math.round(hh.getInt16(6) * scale) : -120,
    indexToLocFormat: hd.getInt16(50),
    postscriptName: postName(tables),
  };
}
