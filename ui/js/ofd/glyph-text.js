// Text drawn by glyph ID: a text object's CGTransform elements name the glyphs of its
// characters. With a font whose cmap was made by the font loader (it had none), those
// glyphs are reached through private-use code points; a transparent copy of the text
// with its own characters lies over them, so that selecting and copying give real text.

import { GLYPH_CODE_BASE, MAX_GLYPH_CODES } from './font-tables.js';
import { attr, children, deepText, first, num } from './xml.js';

/** Glyph IDs by character position over the object's text codes taken together. */
export function glyphIdsOf(el) {
  const ids = new Map();
  for (const cg of children(el, 'CGTransform')) {
    const position = num(attr(cg, 'CodePosition'), NaN);
    if (!Number.isInteger(position) || position < 0) continue;
    const codeCount = Math.max(1, Math.floor(num(attr(cg, 'CodeCount'), 1)));
    const glyphs = String(deepText(first(cg, 'Glyphs')) ?? '').trim().split(/\s+/).map(Number);
    // Only one glyph for one character is drawn by ID; other groupings keep their characters.
    const count = Math.min(codeCount, glyphs.length);
    for (let k = 0; k < count; k++) {
      const gid = glyphs[k];
      if (Number.isInteger(gid) && gid > 0 && gid <= MAX_GLYPH_CODES) ids.set(position + k, gid);
    }
  }
  return ids;
}

/** The characters to draw for the code's characters starting at position `from`. */
export function glyphChars(chars, ids, from) {
  return chars.map((ch, i) => (ids.has(from + i) ? String.fromCodePoint(GLYPH_CODE_BASE + ids.get(from + i)) : ch));
}

/**
 * A transparent copy of a drawn text element holding the real characters, for selection;
 * the drawn one is hidden from selection and from assistive technology.
 */
export function selectableCopy(text, chars) {
  const copy = text.cloneNode(true);
  const spans = copy.querySelectorAll('tspan');
  if (spans.length) spans.forEach((s, i) => { s.textContent = chars[i] ?? ''; });
  else copy.textContent = chars.join('');
  copy.setAttribute('fill', 'transparent');
  copy.removeAttribute('stroke');
  copy.removeAttribute('stroke-width');
  copy.setAttribute('data-text-copy', '');
  text.setAttribute('aria-hidden', 'true');
  text.setAttribute('style', 'user-select:none;-webkit-user-select:none');
  return copy;
}
