// The outline parts of Document.xml (Outlines and Bookmarks) taken out of its text before it
// is parsed: a long outline (a quarter of a million entries) would hold the page for seconds
// in the XML parser, and nothing but the outline reader needs it. Each part's element stays,
// emptied and marked, so that the parsed tree shows whether the cut was the real element.

import { first } from './xml.js';

export const OUTLINE_PARTS = ['Outlines', 'Bookmarks'];
const MARK = 'lumvo-outline-part';
const NAME = '[A-Za-z_][\\w.-]*';
const ATTRS = `(?:\\s+${NAME}(?::${NAME})?\\s*=\\s*(?:"[^"<]*"|'[^'<]*'))*`;

/** The first start tag of the element named `name` (match of `<prefix:name attrs>`), found by its name: a long text is not matched tag by tag. */
function startTag(text, name) {
  const tag = new RegExp(`<(?:(${NAME}):)?${name}(${ATTRS})\\s*(/?)>`, 'y');
  for (let at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + name.length)) {
    tag.lastIndex = text.lastIndexOf('<', at);
    if (tag.lastIndex < 0) continue;
    const m = tag.exec(text);
    if (m) return m;
  }
  return null;
}

/** { text, part } with the part's first element emptied and marked, or undefined when it has none or is empty. */
function cutPart(text, name) {
  const start = startTag(text, name);
  if (!start || start[3] === '/') return undefined;
  const closeTag = `</${start[1] ? `${start[1]}:` : ''}${name}`;
  const rest = /\s*>/y;
  let stop = -1;
  for (let at = text.indexOf(closeTag, start.index + start[0].length); at >= 0 && stop < 0; at = text.indexOf(closeTag, at + 1)) {
    rest.lastIndex = at + closeTag.length;
    if (rest.exec(text)) stop = rest.lastIndex;
  }
  if (stop < 0) return undefined;
  const marked = `${start[0].slice(0, -1)} ${MARK}="">`;
  return { text: text.slice(0, start.index) + marked + text.slice(text.lastIndexOf(closeTag, stop), stop) + text.slice(stop), part: text.slice(start.index, stop) };
}

/** { text, parts }: the text with each outline part emptied and marked, and the parts' texts by name. */
export function cutOutlineParts(text) {
  if (text.includes('<!DOCTYPE')) return { text, parts: {} };
  const parts = {};
  for (const name of OUTLINE_PARTS) {
    const cut = cutPart(text, name);
    if (!cut) continue;
    text = cut.text;
    parts[name] = cut.part;
  }
  return { text, parts };
}

/** Whether every part cut from the text was the root's own element; their marks are removed. */
export function partsCutAsMarked(root, parts) {
  return Object.keys(parts).every((name) => {
    const element = first(root, name);
    if (!element?.hasAttribute(MARK)) return false;
    element.removeAttribute(MARK);
    return true;
  });
}

/** The outline parts of a root parsed whole, as text. */
export function outlinePartsOf(root) {
  const parts = {};
  for (const name of OUTLINE_PARTS) {
    const element = first(root, name);
    if (element) parts[name] = new XMLSerializer().serializeToString(element);
  }
  return parts;
}
