// Which subroutines the charstrings of some glyphs call, so that a subset keeps only
// those: a walk of the Type 2 charstrings that follows the operand stack as far as calls
// and hint masks need it.

const MAX_DEPTH = 10;

/** The number added to a subroutine operand: it depends on how many subroutines there are. */
export function subrBias(count) {
  if (count < 1240) return 107;
  return count < 33900 ? 1131 : 32768;
}

function operand(cs, i) {
  const b0 = cs[i];
  if (b0 === 28) return [((cs[i + 1] << 24) | (cs[i + 2] << 16)) >> 16, 3];
  if (b0 === 255) return [((cs[i + 1] << 24) | (cs[i + 2] << 16) | (cs[i + 3] << 8) | cs[i + 4]) / 65536, 5];
  if (b0 <= 246) return [b0 - 139, 1];
  if (b0 <= 250) return [(b0 - 247) * 256 + cs[i + 1] + 108, 2];
  return [-(b0 - 251) * 256 - cs[i + 1] - 108, 2];
}

const STEMS = new Set([1, 3, 18, 23]);

/** Walks one charstring; yields true when it ended the glyph (endchar). */
function walk(cs, st, local, depth) {
  for (let i = 0; i < cs.length;) {
    const b0 = cs[i];
    if (b0 >= 32 || b0 === 28 || b0 === 255) {
      const [v, size] = operand(cs, i);
      st.stack.push(v);
      i += size;
      continue;
    }
    i += 1;
    if (STEMS.has(b0)) {
      st.stems += st.stack.length >> 1;
      st.stack = [];
    } else if (b0 === 19 || b0 === 20) {
      st.stems += st.stack.length >> 1;
      st.stack = [];
      i += (st.stems + 7) >> 3;
    } else if (b0 === 10 || b0 === 29) {
      const subrs = b0 === 10 ? local : st.global;
      const used = b0 === 10 ? local.used : st.global.used;
      const index = st.stack.pop() + subrBias(subrs.index.count);
      const subr = subrs.index.item(index);
      if (!subr || depth >= MAX_DEPTH) return true;
      used.add(index);
      if (walk(subr, st, local, depth + 1)) return true;
    } else if (b0 === 11) {
      return false;
    } else if (b0 === 14) {
      return true;
    } else {
      if (b0 === 12) i += 1;
      st.stack = [];
    }
  }
  return false;
}

/**
 * Marks in `global.used` and in each local set's `used` the subroutines the glyphs call.
 * Subroutines and charstrings are INDEXes read lazily ({ count, item(i) }); `locals[fd]`
 * are the local subroutines ({ index, used }) of each font DICT, `fdOf(g)` the font DICT
 * of a glyph.
 */
export function markUsedSubrs(charStrings, glyphs, global, locals, fdOf) {
  for (const g of glyphs) {
    const cs = charStrings.item(g);
    if (!cs) continue;
    walk(cs, { stack: [], stems: 0, global }, locals[fdOf(g)] ?? { index: { count: 0, item: () => undefined }, used: new Set() }, 0);
  }
}
