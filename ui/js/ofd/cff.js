// Reads what a bare CFF font program (no sfnt wrapper) tells about its glyphs: their count,
// advance widths, the font box and the units per em, so that it can be wrapped as OpenType.

/** Whether the bytes look like a bare CFF program: major version 1 and a sane header size. */
export function isBareCff(b) {
  return b.length > 8 && b[0] === 1 && b[2] >= 4 && b[2] < 32 && b[3] >= 1 && b[3] <= 4;
}

export function readIndex(b, at) {
  const count = (b[at] << 8) | b[at + 1];
  if (count === 0) return { items: [], end: at + 2 };
  const offSize = b[at + 2];
  if (offSize < 1 || offSize > 4) throw new Error('CFF 索引表已损坏');
  const offsetAt = (i) => {
    let v = 0;
    for (let k = 0; k < offSize; k++) v = v * 256 + b[at + 3 + i * offSize + k];
    return v;
  };
  const base = at + 3 + (count + 1) * offSize - 1;
  const items = [];
  for (let i = 0; i < count; i++) {
    const start = base + offsetAt(i);
    const end = base + offsetAt(i + 1);
    if (end < start || end > b.length) throw new Error('CFF 索引表已损坏');
    items.push(b.subarray(start, end));
  }
  return { items, end: base + offsetAt(count) };
}

function readReal(d, i) {
  let text = '';
  const nibbles = '0123456789.EE?-';
  for (;;) {
    const byte = d[i++];
    for (const n of [byte >> 4, byte & 15]) {
      if (n === 15) return [Number(text.replace('E-', 'e-').replace('E', 'e')) || 0, i];
      text += n === 12 ? 'E-' : nibbles[n];
    }
  }
}

/** A DICT as a map of operator (12 x as 1200 + x) → operand list. */
export function readDict(d) {
  const dict = new Map();
  let operands = [];
  for (let i = 0; i < d.length;) {
    const b0 = d[i];
    if (b0 <= 21) {
      const op = b0 === 12 ? 1200 + d[i + 1] : b0;
      i += b0 === 12 ? 2 : 1;
      dict.set(op, operands);
      operands = [];
    } else if (b0 === 28) { operands.push(((d[i + 1] << 24) | (d[i + 2] << 16)) >> 16); i += 3; }
    else if (b0 === 29) { operands.push((d[i + 1] << 24) | (d[i + 2] << 16) | (d[i + 3] << 8) | d[i + 4]); i += 5; }
    else if (b0 === 30) { const [v, next] = readReal(d, i + 1); operands.push(v); i = next; }
    else if (b0 >= 32 && b0 <= 246) { operands.push(b0 - 139); i += 1; }
    else if (b0 >= 247 && b0 <= 250) { operands.push((b0 - 247) * 256 + d[i + 1] + 108); i += 2; }
    else if (b0 >= 251 && b0 <= 254) { operands.push(-(b0 - 251) * 256 - d[i + 1] - 108); i += 2; }
    else i += 1;
  }
  return dict;
}

// Operators at which a charstring's first stack may hold the advance width in front.
const WIDTH_PARITY = { 1: 0, 3: 0, 18: 0, 23: 0, 19: 0, 20: 0, 21: 2, 22: 1, 4: 1, 14: 0 };

/** The width operand of a Type 2 charstring, or undefined when it gives none. */
function charstringWidth(cs) {
  let count = 0;
  let firstValue;
  for (let i = 0; i < cs.length;) {
    const b0 = cs[i];
    if (b0 === 28) { if (!count) firstValue = ((cs[i + 1] << 24) | (cs[i + 2] << 16)) >> 16; count++; i += 3; continue; }
    if (b0 === 255) { if (!count) firstValue = ((cs[i + 1] << 24) | (cs[i + 2] << 16) | (cs[i + 3] << 8) | cs[i + 4]) / 65536; count++; i += 5; continue; }
    if (b0 >= 32) {
      let v;
      if (b0 <= 246) { v = b0 - 139; i += 1; } else if (b0 <= 250) { v = (b0 - 247) * 256 + cs[i + 1] + 108; i += 2; } else { v = -(b0 - 251) * 256 - cs[i + 1] - 108; i += 2; }
      if (!count) firstValue = v;
      count++;
      continue;
    }
    const parity = WIDTH_PARITY[b0];
    if (parity === undefined) return undefined; // a subroutine call or drawing first: no width here
    if (b0 === 14) return count === 1 || count === 5 ? firstValue : undefined;
    return count % 2 !== parity % 2 && count > parity ? firstValue : undefined;
  }
  return undefined;
}

function privateWidths(b, dict) {
  const [size, offset] = dict.get(18) ?? [];
  if (!(size > 0) || !(offset > 0) || offset + size > b.length) return { defaultWidth: 0, nominalWidth: 0 };
  const priv = readDict(b.subarray(offset, offset + size));
  return { defaultWidth: priv.get(20)?.[0] ?? 0, nominalWidth: priv.get(21)?.[0] ?? 0 };
}

/** Which font DICT each glyph of a CID-keyed font uses (FDSelect formats 0 and 3). */
export function fdSelect(b, at, glyphCount) {
  const out = new Uint8Array(glyphCount);
  if (b[at] === 0) {
    for (let g = 0; g < glyphCount; g++) out[g] = b[at + 1 + g] ?? 0;
  } else if (b[at] === 3) {
    const ranges = (b[at + 1] << 8) | b[at + 2];
    for (let r = 0; r < ranges; r++) {
      const p = at + 3 + 3 * r;
      const first = (b[p] << 8) | b[p + 1];
      const next = (b[p + 3] << 8) | b[p + 4]; // the next range's first glyph, or the sentinel
      for (let g = first; g < Math.min(next, glyphCount); g++) out[g] = b[p + 2];
    }
  }
  return out;
}

/** The code of every glyph by the charset (CIDs in a CID-keyed font); glyph 0 has 0. */
export function charsetCodes(b, at, glyphCount) {
  const codes = new Array(glyphCount).fill(0);
  if (!(at > 2)) return codes.map((_, g) => g);
  const format = b[at];
  let g = 1;
  let p = at + 1;
  if (format === 0) {
    for (; g < glyphCount; g++, p += 2) codes[g] = (b[p] << 8) | b[p + 1];
  } else if (format === 1 || format === 2) {
    while (g < glyphCount && p < b.length) {
      const firstCode = (b[p] << 8) | b[p + 1];
      const left = format === 1 ? b[p + 2] : (b[p + 2] << 8) | b[p + 3];
      p += format === 1 ? 3 : 4;
      for (let k = 0; k <= left && g < glyphCount; k++) codes[g++] = firstCode + k;
    }
  }
  return codes;
}

/**
 * { glyphCount, widths, bbox, unitsPerEm, cids } of a bare CFF program (cids: the CID of
 * every glyph of a CID-keyed font, else null); fails when its
 * structure does not hold together.
 */
export function readCff(bytes) {
  const b = bytes;
  const names = readIndex(b, b[2]);
  const tops = readIndex(b, names.end);
  if (!tops.items.length) throw new Error('CFF 数据中没有字体');
  const top = readDict(tops.items[0]);
  const charStringsAt = top.get(17)?.[0];
  if (!(charStringsAt > 0)) throw new Error('CFF 字体中没有字形');
  const charStrings = readIndex(b, charStringsAt).items;
  const glyphCount = charStrings.length;
  const matrix = top.get(1207);
  const unitsPerEm = matrix && matrix[0] > 0 ? Math.round(1 / matrix[0]) : 1000;
  const bbox = (top.get(5) ?? [0, 0, 0, 0]).map(Math.round);
  let privates = [privateWidths(b, top)];
  let select = new Uint8Array(glyphCount);
  if (top.has(1236) && top.has(1237)) {
    privates = readIndex(b, top.get(1236)[0]).items.map((fd) => privateWidths(b, readDict(fd)));
    select = fdSelect(b, top.get(1237)[0], glyphCount);
  }
  const cids = top.has(1230) ? charsetCodes(b, top.get(15)?.[0], glyphCount) : null;
  const widths = charStrings.map((cs, g) => {
    const p = privates[select[g]] ?? privates[0];
    const w = charstringWidth(cs);
    return w === undefined ? p.defaultWidth : p.nominalWidth + w;
  });
  return { glyphCount, widths: widths.map((w) => (w > 0 ? w : unitsPerEm)), bbox, unitsPerEm, cids };
}
