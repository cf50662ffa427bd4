// Tables that subset fonts of OFD producers leave out and that the web view's font
// sanitiser requires: cmap, post, OS/2 and name, and for a bare CFF program also head,
// hhea, hmtx and maxp. Each builder yields the table's bytes.

/** The Unicode code point that draws glyph `gid` of a font whose cmap was made here. */
export const GLYPH_CODE_BASE = 0xf0000;
export const MAX_GLYPH_CODES = 0xfffd;

/** A writer of big-endian fields into a new table of `size` bytes. */
function table(size) {
  const bytes = new Uint8Array(size);
  const dv = new DataView(bytes.buffer);
  return {
    bytes,
    u16: (at, v) => dv.setUint16(at, v & 0xffff),
    i16: (at, v) => dv.setInt16(at, Math.max(-32768, Math.min(32767, Math.round(v)))),
    u32: (at, v) => dv.setUint32(at, v >>> 0),
  };
}

/** Runs of consecutive codes that go to consecutive glyphs: [firstCode, lastCode, firstGlyph]. */
function codeGroups(glyphCount, codes) {
  if (!codes) return glyphCount > 1 ? [[1, Math.min(glyphCount - 1, MAX_GLYPH_CODES), 1]] : [];
  const pairs = [];
  for (let gid = 1; gid < glyphCount; gid++) {
    const code = codes[gid];
    if (code >= 1 && code <= MAX_GLYPH_CODES) pairs.push([code, gid]);
  }
  pairs.sort((a, b) => a[0] - b[0]);
  const groups = [];
  for (const [code, gid] of pairs) {
    const last = groups[groups.length - 1];
    if (last && code === last[1]) continue; // a code used twice keeps its first glyph
    if (last && code === last[1] + 1 && gid === last[2] + (code - last[0])) last[1] = code;
    else groups.push([code, code, gid]);
  }
  return groups;
}

/**
 * A cmap that reaches every glyph after .notdef by a plane-15 private-use code point,
 * U+F0000 plus the glyph's ID (or its CID in a CID-keyed CFF font, `codes` by glyph),
 * in a format 12 subtable, with the format 4 subtable of the BMP that the sanitiser wants.
 */
export function glyphCodeCmap(glyphCount, codes = null) {
  const groups = codeGroups(glyphCount, codes);
  const f4 = 16 + 8; // one segment: the 0xFFFF sentinel
  const f12 = 16 + 12 * groups.length;
  const t = table(4 + 16 + f4 + f12);
  t.u16(2, 2);
  t.u16(4, 3); t.u16(6, 1); t.u32(8, 20);
  t.u16(12, 3); t.u16(14, 10); t.u32(16, 20 + f4);
  let at = 20;
  t.u16(at, 4); t.u16(at + 2, f4); t.u16(at + 6, 2); t.u16(at + 8, 2); t.u16(at + 10, 0); t.u16(at + 12, 0);
  t.u16(at + 14, 0xffff); t.u16(at + 18, 0xffff); t.u16(at + 20, 1); t.u16(at + 22, 0);
  at += f4;
  t.u16(at, 12); t.u32(at + 4, f12); t.u32(at + 12, groups.length);
  groups.forEach(([firstCode, lastCode, gid], i) => {
    const g = at + 16 + 12 * i;
    t.u32(g, GLYPH_CODE_BASE + firstCode); t.u32(g + 4, GLYPH_CODE_BASE + lastCode); t.u32(g + 8, gid);
  });
  return t.bytes;
}

/** A version 3 post table: no glyph names. */
export function postTable({ unitsPerEm }) {
  const t = table(32);
  t.u32(0, 0x00030000);
  t.i16(8, -unitsPerEm * 0.1);
  t.i16(10, unitsPerEm * 0.05);
  return t.bytes;
}

/** A version 4 OS/2 table from the font's metrics. */
export function os2Table({ unitsPerEm, ascender, descender, averageWidth }) {
  const t = table(96);
  const em = unitsPerEm;
  t.u16(0, 4);
  t.i16(2, averageWidth);
  t.u16(4, 400);
  t.u16(6, 5);
  [[10, 0.65], [12, 0.6], [16, 0.075], [18, 0.65], [20, 0.6], [24, 0.35]].forEach(([at, k]) => t.i16(at, em * k));
  t.i16(26, em * 0.05);
  t.i16(28, em * 0.26);
  t.bytes.set([0x4c, 0x55, 0x4d, 0x56], 58); // vendor "LUMV"
  t.u16(62, 0x40); // regular
  t.u16(64, 0x20);
  t.u16(66, 0xffff);
  t.i16(68, ascender);
  t.i16(70, descender);
  t.u16(74, Math.max(0, Math.min(0xffff, ascender)));
  t.u16(76, Math.max(0, Math.min(0xffff, -descender)));
  t.u32(78, 1);
  t.i16(86, em * 0.5);
  t.i16(88, em * 0.7);
  t.u16(92, 0x20);
  t.u16(94, 1);
  return t.bytes;
}

/** A name table with the family, style, full and PostScript names in Windows Unicode. */
export function nameTable(family) {
  const ps = String(family).replace(/[^\x21-\x7e]|[[\](){}<>/%]/g, '').slice(0, 63) || 'OFDFont';
  const names = [[1, family], [2, 'Regular'], [3, `${family} Regular`], [4, family], [6, ps]];
  const strings = names.map(([, s]) => {
    const units = [...String(s)].flatMap((ch) => { const c = ch.codePointAt(0); return c > 0xffff ? [0xd800 + ((c - 0x10000) >> 10), 0xdc00 + ((c - 0x10000) & 0x3ff)] : [c]; });
    return units.slice(0, 500);
  });
  const header = 6 + 12 * names.length;
  const t = table(header + strings.reduce((n, u) => n + 2 * u.length, 0));
  t.u16(2, names.length);
  t.u16(4, header);
  let offset = 0;
  names.forEach(([id], i) => {
    const rec = 6 + 12 * i;
    t.u16(rec, 3); t.u16(rec + 2, 1); t.u16(rec + 4, 0x409); t.u16(rec + 6, id);
    t.u16(rec + 8, 2 * strings[i].length); t.u16(rec + 10, offset);
    strings[i].forEach((u, k) => t.u16(header + offset + 2 * k, u));
    offset += 2 * strings[i].length;
  });
  return t.bytes;
}

/** A head table for a font built around a bare CFF program. */
export function headTable({ unitsPerEm, bbox }) {
  const t = table(54);
  t.u32(0, 0x00010000);
  t.u32(4, 0x00010000);
  t.u32(12, 0x5f0f3cf5);
  t.u16(16, 0x000b);
  t.u16(18, unitsPerEm);
  bbox.forEach((v, i) => t.i16(36 + 2 * i, v));
  t.u16(46, 8);
  t.i16(48, 2);
  return t.bytes;
}

/** An hhea table for `widths.length` full horizontal metrics. */
export function hheaTable({ ascender, descender, widths, bbox }) {
  const t = table(36);
  t.u32(0, 0x00010000);
  t.i16(4, ascender);
  t.i16(6, descender);
  t.u16(10, Math.max(0, ...widths));
  t.i16(12, Math.min(0, bbox[0]));
  t.i16(16, bbox[2]);
  t.i16(18, 1);
  t.u16(34, widths.length);
  return t.bytes;
}

/** An hmtx table of advance widths, with left side bearings of 0. */
export function hmtxTable(widths) {
  const t = table(4 * widths.length);
  widths.forEach((w, i) => t.u16(4 * i, Math.max(0, Math.round(w))));
  return t.bytes;
}

/** A version 0.5 maxp table, the one that fonts with CFF outlines carry. */
export function maxpTable(glyphCount) {
  const t = table(6);
  t.u32(0, 0x00005000);
  t.u16(4, glyphCount);
  return t.bytes;
}
