// A small DER reader for signature values: walks the TLV tree and finds the seal
// picture (type, data) of GM/T 0031 seals of either version. A value is hostile input: one
// larger than the byte budget is not read, and one walk reads at most a budget of elements
// (a value of a million empty elements would otherwise become a million objects).

import { LIMITS } from '../limits.js';

const MAX_DEPTH = 32;
const STRING_TAGS = new Set([0x0c, 0x13, 0x16, 0x1a]);
const PICTURE_TYPES = new Set(['png', 'jpg', 'jpeg', 'gif', 'bmp', 'ofd']);

/** One TLV at offset: { tag, constructed, start (of content), end }, or undefined. */
export function readTlv(bytes, offset, limit = bytes.length) {
  if (offset + 2 > limit) return undefined;
  const tag = bytes[offset];
  if ((tag & 0x1f) === 0x1f) return undefined;
  let len = bytes[offset + 1];
  let start = offset + 2;
  if (len & 0x80) {
    const n = len & 0x7f;
    if (n === 0 || n > 4 || start + n > limit) return undefined;
    len = 0;
    for (let i = 0; i < n; i++) len = len * 256 + bytes[start + i];
    start += n;
  }
  const end = start + len;
  if (end > limit) return undefined;
  return { tag, constructed: (tag & 0x20) !== 0, start, end };
}

/** What is left of a walk's element budget; readChildren spends it. */
export function elementBudget(elements = LIMITS.derElements) {
  return { left: elements };
}

/** Whether a value is small enough to be read at all. */
export function readable(bytes) {
  return bytes.length <= LIMITS.signatureBytes;
}

/**
 * The TLVs directly inside [start, end), or undefined when they do not fill it exactly or
 * the budget runs out (then every later read of the same budget fails as well).
 */
export function readChildren(bytes, start, end, budget = elementBudget()) {
  const out = [];
  for (let at = start; at < end;) {
    const t = --budget.left >= 0 ? readTlv(bytes, at, end) : undefined;
    if (!t) return undefined;
    out.push(t);
    at = t.end;
  }
  return out;
}

const ascii = (bytes, t) => String.fromCharCode(...bytes.subarray(t.start, Math.min(t.end, t.start + 16)));

function pictureIn(bytes, kids) {
  if (kids.length < 2 || !STRING_TAGS.has(kids[0].tag) || kids[1].tag !== 0x04) return undefined;
  const type = ascii(bytes, kids[0]).trim().toLowerCase();
  return PICTURE_TYPES.has(type) ? { type, data: bytes.subarray(kids[1].start, kids[1].end) } : undefined;
}

function search(bytes, start, end, depth, budget) {
  if (depth > MAX_DEPTH) return undefined;
  const kids = readChildren(bytes, start, end, budget);
  if (!kids) return undefined;
  const here = pictureIn(bytes, kids);
  if (here) return here;
  for (const k of kids) {
    if (k.constructed) {
      const found = search(bytes, k.start, k.end, depth + 1, budget);
      if (found) return found;
    } else if (k.tag === 0x04 && bytes[k.start] === 0x30) {
      // Some producers wrap the seal structure in an octet string.
      const found = search(bytes, k.start, k.end, depth + 1, budget);
      if (found) return found;
    }
  }
  return undefined;
}

/** The seal picture { type, data } inside a DER signature or seal, or undefined. */
export function findSealPicture(bytes) {
  if (!readable(bytes)) return undefined;
  const top = readTlv(bytes, 0);
  if (!top || !top.constructed) return undefined;
  return search(bytes, 0, top.end, 0, elementBudget());
}
