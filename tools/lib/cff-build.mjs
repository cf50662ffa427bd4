// Builds a bare CID-keyed CFF font program (no sfnt wrapper), as some OFD producers embed
// their subset fonts: glyph i + 1 draws a filled box, and the charset gives it a CID.
//   buildBareCff([{ cid: 57, box: [50, 0, 450, 700], advance: 500 }, ...]) → Uint8Array

const int32 = (v) => [29, (v >>> 24) & 0xff, (v >>> 16) & 0xff, (v >>> 8) & 0xff, v & 0xff];

/** A Type 2 / DICT number. */
function number(v) {
  if (v >= -107 && v <= 107) return [v + 139];
  if (v >= 108 && v <= 1131) return [((v - 108) >> 8) + 247, (v - 108) & 0xff];
  if (v >= -1131 && v <= -108) return [((-v - 108) >> 8) + 251, (-v - 108) & 0xff];
  return [28, (v >> 8) & 0xff, v & 0xff];
}

function index(items) {
  if (!items.length) return [0, 0];
  const out = [items.length >> 8, items.length & 0xff, 4];
  let offset = 1;
  const offsets = [offset];
  for (const item of items) offsets.push((offset += item.length));
  for (const o of offsets) out.push((o >>> 24) & 0xff, (o >>> 16) & 0xff, (o >>> 8) & 0xff, o & 0xff);
  for (const item of items) out.push(...item);
  return out;
}

const ascii = (s) => [...s].map((c) => c.charCodeAt(0));

function boxCharstring({ box: [x0, y0, x1, y1], advance }) {
  return [
    ...number(advance), ...number(x0), ...number(y0), 21, // width, rmoveto
    ...number(x1 - x0), ...number(y1 - y0), ...number(x0 - x1), 6, // hlineto: right, up, left
    14, // endchar
  ];
}

/** A bare CID-keyed CFF program: .notdef, then one box glyph per entry. */
export function buildBareCff(glyphs) {
  const charStrings = [[...number(500), 14], ...glyphs.map(boxCharstring)];
  const privateDict = [...number(0), 21]; // nominalWidthX 0
  const top = (o) => [
    ...number(391), ...number(392), ...number(0), 12, 30, // ROS Adobe Identity 0
    ...number(-50), ...number(-120), ...number(1000), ...number(880), 5, // FontBBox
    ...int32(o.charset), 15, ...int32(o.charStrings), 17, ...int32(o.fdArray), 12, 36, ...int32(o.fdSelect), 12, 37,
  ];
  const fontDict = (at) => [...number(privateDict.length), ...int32(at), 18];
  const head = [1, 0, 4, 4];
  const names = index([ascii('LumvoCID')]);
  const strings = index([ascii('Adobe'), ascii('Identity')]);
  const gsubrs = index([]);
  const charset = [0, ...glyphs.flatMap((g) => [g.cid >> 8, g.cid & 0xff])];
  const fdSelect = [0, ...charStrings.map(() => 0)];
  const charStringIndex = index(charStrings);
  const topLength = index([top({ charset: 0, charStrings: 0, fdArray: 0, fdSelect: 0 })]).length;
  const o = {};
  o.charset = head.length + names.length + topLength + strings.length + gsubrs.length;
  o.fdSelect = o.charset + charset.length;
  o.charStrings = o.fdSelect + fdSelect.length;
  o.fdArray = o.charStrings + charStringIndex.length;
  const fdArrayLength = index([fontDict(0)]).length;
  const privateAt = o.fdArray + fdArrayLength;
  return Uint8Array.from([
    ...head, ...names, ...index([top(o)]), ...strings, ...gsubrs,
    ...charset, ...fdSelect, ...charStringIndex, ...index([fontDict(privateAt)]), ...privateDict,
  ]);
}
