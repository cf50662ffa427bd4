// Writes small glyf-based TrueType fonts in Node: for the sample document, generated
// documents and tests of the font repair. Glyphs are lists of straight contours
// (all points on the curve), typically boxes that make up strokes.
// Options can produce the faulty fonts that document producers ship, so tests can show
// that the page repairs them (see FAULTS below).

/** A filled rectangle as one contour, clockwise in font units (y up). */
export function box(x0, y0, x1, y1) {
  return [[x0, y0], [x0, y1], [x1, y1], [x1, y0]];
}

/** Sum of a table as big-endian 32-bit words, a final partial word padded with zeros. */
export function sfntChecksum(bytes, start = 0, length = bytes.length - start) {
  let sum = 0;
  for (let i = 0; i < length; i += 4) {
    const b = (k) => (i + k < length ? bytes[start + i + k] : 0);
    sum = (sum + ((b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3))) >>> 0;
  }
  return sum;
}

/** Big-endian byte writer that grows as needed. */
class Writer {
  constructor() { this.bytes = []; }
  u8(v) { this.bytes.push(v & 0xff); return this; }
  u16(v) { return this.u8(v >> 8).u8(v); }
  i16(v) { return this.u16(v & 0xffff); }
  u32(v) { return this.u16((v >>> 16) & 0xffff).u16(v & 0xffff); }
  tag(s) { for (const ch of s) this.u8(ch.charCodeAt(0)); return this; }
  raw(arr) { for (const v of arr) this.u8(v); return this; }
  pad4() { while (this.bytes.length % 4) this.u8(0); return this; }
  get length() { return this.bytes.length; }
  done() { return Uint8Array.from(this.bytes); }
}

/** The faults a built font can carry, each a boolean option of `buildTtf`. */
export const FAULTS = [
  'unsortedDirectory', // directory and table data in an unsorted order
  'lowercaseOs2', // the OS/2 table tagged "os/2"
  'cmapBeyondGlyphs', // format 4 glyph index array entries past the glyph count
  'sentinelDeltaZero', // format 4 sentinel segment with idDelta 0 (maps 0xFFFF to 65535)
  'format12Beyond', // a format 12 group starting past the glyph count
  'shortMaxp', // a maxp table of 4 bytes
  'tableRunsPast', // the last table's length runs past the end of the file
  'cffHeader', // sfntVersion "OTTO", as fonts with CFF outlines have
  'format12Language', // a format 12 subtable whose language field is 1
  'noOutlines', // a glyf table of 0 bytes (every glyph empty), as in a font only for spaces
];

function glyphBounds(contours) {
  const pts = contours.flat();
  if (!pts.length) return { xMin: 0, yMin: 0, xMax: 0, yMax: 0 };
  const xs = pts.map((p) => p[0]);
  const ys = pts.map((p) => p[1]);
  return { xMin: Math.min(...xs), yMin: Math.min(...ys), xMax: Math.max(...xs), yMax: Math.max(...ys) };
}

function encodeGlyph(contours) {
  if (!contours.length) return new Uint8Array(0);
  const w = new Writer();
  const b = glyphBounds(contours);
  w.i16(contours.length).i16(b.xMin).i16(b.yMin).i16(b.xMax).i16(b.yMax);
  let end = -1;
  for (const c of contours) w.u16((end += c.length));
  w.u16(0); // no instructions
  const pts = contours.flat();
  for (let i = 0; i < pts.length; i++) w.u8(0x01); // on curve, 16-bit deltas
  let prev = 0;
  for (const [x] of pts) { w.i16(x - prev); prev = x; }
  prev = 0;
  for (const [, y] of pts) { w.i16(y - prev); prev = y; }
  return w.pad4().done();
}

function headTable(o, bounds) {
  const w = new Writer();
  w.u32(0x00010000).u32(0x00010000).u32(0).u32(0x5f0f3cf5).u16(0x000b).u16(o.unitsPerEm);
  w.u32(0).u32(0xe0000000).u32(0).u32(0xe0000000); // created, modified: fixed dates
  w.i16(bounds.xMin).i16(bounds.yMin).i16(bounds.xMax).i16(bounds.yMax);
  w.u16(0).u16(8).i16(2).i16(1).i16(0); // macStyle, lowestRecPPEM, direction, long loca, format
  return w.done();
}

function hheaTable(o, glyphs) {
  const w = new Writer();
  const xMax = Math.max(...glyphs.map((g) => g.bounds.xMax));
  const lsb = Math.min(...glyphs.map((g) => g.bounds.xMin));
  const rsb = Math.min(...glyphs.map((g) => g.advance - g.bounds.xMax));
  w.u32(0x00010000).i16(o.ascender).i16(o.descender).i16(0);
  w.u16(Math.max(...glyphs.map((g) => g.advance))).i16(lsb).i16(rsb).i16(xMax);
  w.i16(1).i16(0).i16(0).i16(0).i16(0).i16(0).i16(0).i16(0).u16(glyphs.length);
  return w.done();
}

function maxpTable(o, glyphs) {
  if (o.shortMaxp) return new Writer().u32(0x00010000).done();
  const w = new Writer();
  const maxPoints = Math.max(...glyphs.map((g) => g.contours.flat().length));
  const maxContours = Math.max(...glyphs.map((g) => g.contours.length));
  w.u32(0x00010000).u16(glyphs.length).u16(maxPoints).u16(maxContours).u16(0).u16(0);
  w.u16(2); // maxZones
  for (let i = 0; i < 8; i++) w.u16(0);
  return w.done();
}

function os2Table(o, codes) {
  const w = new Writer();
  const bmp = codes.filter((c) => c <= 0xffff);
  w.u16(4).i16(o.advance).u16(400).u16(5).u16(0);
  for (const v of [650, 600, 0, 75, 650, 600, 0, 350, 50, 300]) w.i16(v); // sub/superscripts, strikeout
  w.i16(0).raw(new Array(10).fill(0)); // family class, panose
  w.u32(1).u32(0x28000000).u32(0).u32(0); // Latin, CJK unified ideographs (bits 59 and 61)
  w.tag('LMVO').u16(0x0040); // vendor, fsSelection REGULAR
  w.u16(Math.min(...bmp, 0xffff)).u16(Math.max(...bmp, 0));
  w.i16(o.ascender).i16(o.descender).i16(0).u16(o.ascender).u16(-o.descender);
  w.u32(0x00040001).u32(0); // code pages: Latin 1, simplified Chinese
  w.i16(500).i16(700).u16(0).u16(32).u16(1);
  return w.done();
}

function hmtxTable(glyphs) {
  const w = new Writer();
  for (const g of glyphs) w.u16(g.advance).i16(g.bounds.xMin);
  return w.done();
}

function nameTable(o) {
  const records = [
    [1, o.familyName], [2, 'Regular'], [3, `${o.psName}-1.000`],
    [4, o.familyName], [5, 'Version 1.000'], [6, o.psName],
  ];
  const strings = records.map(([, s]) => {
    const w = new Writer();
    for (const ch of s) w.u16(ch.charCodeAt(0));
    return w.done();
  });
  const w = new Writer();
  w.u16(0).u16(records.length).u16(6 + 12 * records.length);
  let off = 0;
  records.forEach(([id], i) => {
    w.u16(3).u16(1).u16(0x409).u16(id).u16(strings[i].length).u16(off);
    off += strings[i].length;
  });
  for (const s of strings) w.raw(s);
  return w.done();
}

function postTable() {
  return new Writer().u32(0x00030000).u32(0).i16(-100).i16(50).u32(0).u32(0).u32(0).u32(0).u32(0).done();
}

/** Format 4 subtable: one segment per code, plus the 0xFFFF sentinel. */
function cmapFormat4(map, o) {
  const segs = map.filter(([c]) => c < 0xffff).map(([c, g]) => ({ start: c, end: c, gid: g }));
  const glyphArray = o.glyphArray || o.cmapBeyondGlyphs;
  const segCount = segs.length + 1;
  const w = new Writer();
  const arrayLen = glyphArray ? segs.length : 0;
  const length = 16 + 8 * segCount + 2 * arrayLen;
  const p2 = 2 ** Math.floor(Math.log2(segCount));
  w.u16(4).u16(length).u16(0).u16(segCount * 2).u16(p2 * 2).u16(Math.log2(p2)).u16(segCount * 2 - p2 * 2);
  for (const s of segs) w.u16(s.end);
  w.u16(0xffff).u16(0);
  for (const s of segs) w.u16(s.start);
  w.u16(0xffff);
  for (const s of segs) w.i16(glyphArray ? 0 : (s.gid - s.start) & 0xffff);
  w.i16(o.sentinelDeltaZero ? 0 : 1);
  // idRangeOffset i points from its own position to glyph array entry i
  for (let i = 0; i < segs.length; i++) w.u16(glyphArray ? 2 * segCount : 0); // same distance for each
  w.u16(0);
  if (glyphArray) for (const s of segs) w.u16(s.gid);
  return w.done();
}

function cmapFormat12(map, o) {
  const w = new Writer();
  w.u16(12).u16(0).u32(16 + 12 * map.length).u32(o.format12Language ? 1 : 0).u32(map.length);
  for (const [c, g] of map) w.u32(c).u32(c).u32(g);
  return w.done();
}

function cmapTable(codes, o, numGlyphs) {
  const map = codes.map((c, i) => [c, i + 1]);
  if (o.cmapBeyondGlyphs) map.push([0xe000, numGlyphs + 200]); // a private-use code, past the end
  const map12 = o.format12Beyond ? [...map, [0xe001, numGlyphs + 3000]] : map;
  const sub4 = cmapFormat4(map, o);
  const sub12 = o.format12 || o.format12Beyond || o.format12Language ? cmapFormat12(map12, o) : null;
  // Unicode BMP (0,3) shares the Windows (3,1) subtable; (3,10) is format 12.
  const records = [[0, 3, 0], [3, 1, 0]];
  if (sub12) records.push([3, 10, 1]);
  const w = new Writer();
  w.u16(0).u16(records.length);
  const offsets = [4 + 8 * records.length, 4 + 8 * records.length + sub4.length];
  for (const [pid, eid, which] of records) w.u16(pid).u16(eid).u32(offsets[which]);
  w.raw(sub4);
  if (sub12) w.raw(sub12);
  return w.done();
}

/**
 * Builds a TrueType font.
 * glyphs: Map or object of character → { contours: [[[x, y], ...], ...], advance? }.
 * options: familyName, psName, unitsPerEm (1000), ascender (880), descender (-120),
 *   advance (1000: the default advance width), format12 (add a format 12 subtable),
 *   glyphArray (format 4 through the glyph index array), omit (tags of tables to leave
 *   out, as subset fonts of some producers do), and any of FAULTS. Glyph i + 1 is the
 *   i-th character in code point order; glyph 0 is .notdef.
 * Returns a Uint8Array.
 */
export function buildTtf(glyphs, options = {}) {
  const o = {
    familyName: 'Lumvo Test', psName: 'LumvoTest', unitsPerEm: 1000, ascender: 880, descender: -120,
    advance: 1000, ...options,
  };
  const entries = (glyphs instanceof Map ? [...glyphs] : Object.entries(glyphs))
    .map(([ch, g]) => [ch.codePointAt(0), g])
    .sort((a, b) => a[0] - b[0]);
  const notdef = { contours: [box(100, 0, 500, 700), [[150, 50], [450, 50], [450, 650], [150, 650]]], advance: 600 };
  const list = [notdef, ...entries.map(([, g]) => g)].map((g) => ({
    contours: g.contours, advance: g.advance ?? o.advance, bounds: glyphBounds(g.contours),
  }));
  const codes = entries.map(([c]) => c);
  const encoded = list.map((g) => (o.noOutlines ? new Uint8Array(0) : encodeGlyph(g.contours)));
  const loca = new Writer();
  let pos = 0;
  for (const e of encoded) { loca.u32(pos); pos += e.length; }
  loca.u32(pos);
  const glyf = new Writer();
  for (const e of encoded) glyf.raw(e);
  const all = list.map((g) => g.bounds).filter((b) => b.xMax > b.xMin);
  const fontBounds = {
    xMin: Math.min(...all.map((b) => b.xMin)), yMin: Math.min(...all.map((b) => b.yMin)),
    xMax: Math.max(...all.map((b) => b.xMax)), yMax: Math.max(...all.map((b) => b.yMax)),
  };
  const tables = [
    ['OS/2', os2Table(o, codes)], ['cmap', cmapTable(codes, o, list.length)], ['glyf', glyf.done()],
    ['head', headTable(o, fontBounds)], ['hhea', hheaTable(o, list)], ['hmtx', hmtxTable(list)],
    ['loca', loca.done()], ['maxp', maxpTable(o, list)], ['name', nameTable(o)], ['post', postTable()],
  ].filter(([tag]) => !(o.omit ?? []).includes(tag));
  return writeSfnt(tables, o);
}

const tagNumber = (t) => [...t].reduce((n, ch) => n * 256 + ch.charCodeAt(0), 0);

/**
 * Lays out an sfnt file from [tag, bytes] pairs: directory sorted by tag (unless
 * unsortedDirectory; keepOrder leaves them as given), data in directory order at multiples
 * of 4, checksums and the head table's checkSumAdjustment. Honours lowercaseOs2,
 * tableRunsPast and cffHeader.
 */
export function writeSfnt(tables, o = {}) {
  let list = tables.map(([tag, data]) => [o.lowercaseOs2 && tag === 'OS/2' ? 'os/2' : tag, data]);
  if (!o.keepOrder) list.sort((a, b) => tagNumber(a[0]) - tagNumber(b[0]));
  if (o.unsortedDirectory) list = [...list.slice(list.length >> 1), ...list.slice(0, list.length >> 1)];
  const n = list.length;
  const p2 = 2 ** Math.floor(Math.log2(n));
  const out = new Writer();
  out.u32(o.cffHeader ? 0x4f54544f : 0x00010000).u16(n).u16(p2 * 16).u16(Math.log2(p2)).u16(n * 16 - p2 * 16);
  let offset = 12 + 16 * n;
  const placed = list.map(([tag, data]) => {
    const rec = { tag, data, offset };
    offset += (data.length + 3) & ~3;
    return rec;
  });
  placed.forEach((r, i) => {
    const length = o.tableRunsPast && i === n - 1 ? r.data.length + 64 : r.data.length;
    out.tag(r.tag).u32(sfntChecksum(r.data)).u32(r.offset).u32(length);
  });
  for (const r of placed) out.raw(r.data).pad4();
  const bytes = out.done();
  const head = placed.find((r) => r.tag === 'head');
  if (head) {
    const adj = (0xb1b0afba - sfntChecksum(bytes)) >>> 0;
    new DataView(bytes.buffer).setUint32(head.offset + 8, adj);
  }
  return bytes;
}
