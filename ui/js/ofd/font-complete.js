// Completes embedded fonts that the web view's sanitiser refuses because tables are
// missing: subset TrueType fonts without cmap, post, OS/2 or name, with an hmtx shorter
// than hhea says, or with a short maxp, and bare CFF programs without any sfnt wrapper.
// A font that had no cmap gets one that reaches every glyph by a private-use code point
// (GLYPH_CODE_BASE + glyph ID), which text with glyph IDs (CGTransform) draws with.

import { isBareCff, readCff } from './cff.js';
import { glyphCodeCmap, headTable, hheaTable, hmtxTable, maxpTable, nameTable, os2Table, postTable } from './font-tables.js';
import { glyphCountOf, layOut, patchCmap, readTables, SFNT_OTTO, tagKey, TRUETYPE_VERSIONS } from './sfnt.js';

const TAG = Object.fromEntries(['cmap', 'head', 'hhea', 'hmtx', 'maxp', 'name', 'post', 'OS/2', 'glyf', 'CFF '].map((t) => [t, tagKey(t)]));

const viewOf = (bytes) => new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);

/** The 12-byte offset table for `count` tables. */
function offsetTable(version, count) {
  const header = new Uint8Array(12);
  const dv = viewOf(header);
  const power = 2 ** Math.floor(Math.log2(count));
  dv.setUint32(0, version);
  dv.setUint16(4, count);
  dv.setUint16(6, power * 16);
  dv.setUint16(8, Math.log2(power));
  dv.setUint16(10, count * 16 - power * 16);
  return header;
}

function metricsOf(unitsPerEm, bbox, widths) {
  const ascender = bbox[3] > 0 ? bbox[3] : Math.round(unitsPerEm * 0.88);
  const descender = bbox[1] < 0 ? bbox[1] : -Math.round(unitsPerEm * 0.12);
  const inked = widths.filter((w) => w > 0);
  const averageWidth = inked.length ? inked.reduce((a, b) => a + b, 0) / inked.length : unitsPerEm / 2;
  return { unitsPerEm, bbox, ascender, descender, averageWidth, widths };
}

function wrapBareCff(bytes, family) {
  const { glyphCount, widths, bbox, unitsPerEm, cids } = readCff(bytes);
  if (glyphCount === 0) return null;
  const m = metricsOf(unitsPerEm, bbox, widths);
  const tables = [
    ['CFF ', bytes], ['head', headTable(m)], ['hhea', hheaTable(m)], ['hmtx', hmtxTable(widths)],
    ['maxp', maxpTable(glyphCount)], ['OS/2', os2Table(m)], ['post', postTable(m)], ['name', nameTable(family)],
    ['cmap', glyphCodeCmap(glyphCount, cids)],
  ].map(([tag, data]) => ({ tag: TAG[tag], data }));
  return { bytes: layOut(offsetTable(SFNT_OTTO, tables.length), tables), glyphCodes: true };
}

const i16 = (t, at) => viewOf(t.data).getInt16(at);
const u16 = (t, at) => viewOf(t.data).getUint16(at);

/** hhea's metric count brought within the glyph count, and hmtx long enough for it. */
function fitMetrics(hhea, hmtx, glyphCount) {
  const wanted = u16(hhea, 34);
  const count = Math.max(1, Math.min(wanted || 1, glyphCount));
  const length = 4 * count + 2 * (glyphCount - count);
  let changed = count !== wanted;
  if (hmtx.data.length < length) {
    const longer = new Uint8Array(length);
    longer.set(hmtx.data);
    hmtx.data = longer;
    changed = true;
  }
  if (count !== wanted) {
    hhea.data = hhea.data.slice();
    viewOf(hhea.data).setUint16(34, count);
  }
  return changed;
}

/** A version 1.0 maxp for glyf outlines, whose limits the glyphs are not checked against. */
function trueTypeMaxp(glyphCount) {
  const data = new Uint8Array(32);
  const dv = viewOf(data);
  dv.setUint32(0, 0x00010000);
  dv.setUint16(4, glyphCount);
  [0xffff, 0xffff, 0xffff, 0xffff, 2, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 16].forEach((v, i) => dv.setUint16(6 + 2 * i, v));
  return data;
}

const boxOf = (head) => [36, 38, 40, 42].map((at) => i16(head, at));

/** The metrics that post and OS/2 are made from, read from head, hhea and hmtx. */
function fontMetrics(head, hhea, hmtx) {
  const dv = viewOf(hmtx.data);
  const widths = Array.from({ length: u16(hhea, 34) }, (_, i) => dv.getUint16(4 * i));
  const base = metricsOf(u16(head, 18) || 1000, boxOf(head), widths);
  return { ...base, ascender: i16(hhea, 4) || base.ascender, descender: i16(hhea, 6) || base.descender };
}

function completeSfnt(bytes, family) {
  const read = readTables(bytes, [...TRUETYPE_VERSIONS, SFNT_OTTO]);
  if (!read) return null;
  const { tables } = read;
  const find = (tag) => tables.find((t) => t.tag === TAG[tag]);
  const head = find('head');
  const glyphCount = glyphCountOf(tables);
  if (!head || head.data.length < 54 || glyphCount === 0) return null;
  const version = viewOf(bytes).getUint32(0);
  const add = (tag, data) => tables.push({ tag: TAG[tag], data });
  let changed = false;
  let glyphCodes = false;
  const maxp = find('maxp');
  if (find('glyf') && maxp.data.length < 32) { maxp.data = trueTypeMaxp(glyphCount); changed = true; }
  const unitsPerEm = u16(head, 18) || 1000;
  const bbox = boxOf(head);
  let hhea = find('hhea');
  let hmtx = find('hmtx');
  if (!hmtx) { add('hmtx', hmtxTable(Array(glyphCount).fill(unitsPerEm))); hmtx = find('hmtx'); changed = true; }
  if (!hhea || hhea.data.length < 36) {
    if (hhea) tables.splice(tables.indexOf(hhea), 1);
    const count = Math.min(glyphCount, hmtx.data.length >> 2);
    add('hhea', hheaTable({ ...metricsOf(unitsPerEm, bbox, []), widths: Array(Math.max(count, 1)).fill(unitsPerEm) }));
    hhea = find('hhea');
    changed = true;
  }
  if (fitMetrics(hhea, hmtx, glyphCount)) changed = true;
  const cmap = find('cmap');
  const cff = find('CFF ');
  if (!cmap) { add('cmap', glyphCodeCmap(glyphCount, cff ? readCff(cff.data).cids : null)); glyphCodes = true; changed = true; }
  // rebuildSfnt has patched the cmap of a TrueType font already; not that of a CFF one.
  else if (version === SFNT_OTTO) cmap.data = patchCmap(cmap.data, glyphCount);
  if (!find('post') || !find('OS/2')) {
    const m = fontMetrics(head, hhea, hmtx);
    if (!find('post')) add('post', postTable(m));
    if (!find('OS/2')) add('OS/2', os2Table(m));
    changed = true;
  }
  if (!find('name')) { add('name', nameTable(family)); changed = true; }
  if (!changed) return null;
  return { bytes: layOut(offsetTable(version, tables.length), tables), glyphCodes };
}

/**
 * The font with the tables it lacks made up, as { bytes, glyphCodes } (glyphCodes: its cmap
 * was made here and reaches glyphs by private-use code points); null when nothing is
 * missing or the font cannot be completed. Never fails.
 */
export function completeFont(bytes, family) {
  try {
    const b = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
    return isBareCff(b) ? wrapBareCff(b, family) : completeSfnt(b, family);
  } catch {
    return null;
  }
}
