// Reading Document.xml with its page list. The list is most of the file in a long
// document (1,000 pages make 58 KB of <ofd:Page/> elements), and building a DOM for it
// costs several times more than reading it as text. So the plain form of the list (Page
// elements with quoted attributes and white space between) is read by a scanner and cut
// out before the rest is parsed; any other form is left whole to the XML parser. The
// outline parts are cut out too (outline-parts.js).

import { attr, collect, first, parseXml } from './xml.js';
import { cutOutlineParts, outlinePartsOf, partsCutAsMarked } from './outline-parts.js';

// Put on the emptied Pages element, so that the parsed tree shows whether the cut was
// the document's real page list (and not text inside a comment, say).
const MARK = 'lumvo-page-list';

const NAME = '[A-Za-z_][\\w.-]*';
const ATTR = `\\s+${NAME}\\s*=\\s*(?:"[^"<&\\t\\n\\r]*"|'[^'<&\\t\\n\\r]*')`;
const PAGES_START = new RegExp(`<(?:(${NAME}):)?Pages((?:${ATTR})*)\\s*(/?)>`);
const ATTR_EACH = new RegExp(`\\s+(${NAME})\\s*=\\s*(?:"([^"]*)"|'([^']*)')`, 'g');

// "ofd:" for the prefix "ofd", escaped for a pattern; nothing for no prefix.
const prefixPattern = (prefix) => (prefix ? `${prefix.replace(/[.\\-]/g, '\\$&')}:` : '');

function readAttrs(text) {
  const attrs = new Map();
  for (const m of text.matchAll(ATTR_EACH)) {
    if (attrs.has(m[1])) return undefined; // not well-formed: the parser says so
    attrs.set(m[1], m[2] ?? m[3]);
  }
  return attrs;
}

const VALUE = '"([^"<&\\t\\n\\r]*)"';

/** The page references of a list's inner text, or undefined when it is not the plain form. */
function scanPages(inner, prefix) {
  const p = prefixPattern(prefix);
  // The usual element, ID then BaseLoc in double quotes, is read without a pass over each attribute.
  const usual = new RegExp(`\\s*<${p}Page\\s+ID=${VALUE}\\s+BaseLoc=${VALUE}\\s*/>`, 'y');
  const page = new RegExp(`\\s*<${p}Page((?:${ATTR})*)\\s*(?:/>|>\\s*</${p}Page\\s*>)`, 'y');
  const refs = [];
  for (let at = 0; at < inner.length;) {
    usual.lastIndex = at;
    const quick = usual.exec(inner);
    if (quick) {
      refs.push({ id: quick[1], loc: quick[2] });
      at = usual.lastIndex;
      continue;
    }
    page.lastIndex = at;
    const m = page.exec(inner);
    if (!m) return /^\s*$/.test(inner.slice(at)) ? refs : undefined;
    const attrs = readAttrs(m[1]);
    if (!attrs) return undefined;
    refs.push({ id: attrs.get('ID'), loc: attrs.get('BaseLoc') });
    at = page.lastIndex;
  }
  return refs;
}

/** { text, refs }: the text with the first plain page list emptied and marked, or undefined. */
export function splitPageList(text) {
  if (text.includes('<!DOCTYPE')) return undefined; // its declarations could add attributes
  const start = PAGES_START.exec(text);
  if (!start || start[3] === '/') return undefined;
  const prefix = start[1] || '';
  const innerStart = start.index + start[0].length;
  const end = new RegExp(`</${prefixPattern(prefix)}Pages\\s*>`, 'g');
  end.lastIndex = innerStart;
  const close = end.exec(text);
  if (!close) return undefined;
  const refs = scanPages(text.slice(innerStart, close.index), prefix);
  if (!refs) return undefined;
  const openTag = `${start[0].slice(0, -1)} ${MARK}="">`;
  return { text: text.slice(0, start.index) + openTag + text.slice(close.index), refs };
}

function refsFromTree(root) {
  return collect(first(root, 'Pages'), 'Page').map((p) => ({ id: attr(p, 'ID'), loc: attr(p, 'BaseLoc') }));
}

/**
 * Parses Document.xml: { root, refs, outlineParts } with the root element, the page
 * references ({ id, loc }, as written, in order) of its page list, and the texts of its
 * outline parts (see outline-parts.js), which the parsed root holds emptied. Fails like
 * parseXml on the text; elements nested too deep are left out (xml.js `truncation`).
 */
export function parseDocumentRoot(text, name) {
  const split = splitPageList(text);
  const { text: rest, parts } = cutOutlineParts(split ? split.text : text);
  if (split || rest !== text) {
    let root;
    try {
      root = parseXml(rest, name, { trimDeep: true }).documentElement;
    } catch {
      root = undefined; // reported below, against the text as it was
    }
    const list = split && root && first(root, 'Pages');
    if (root && (!split || list?.hasAttribute(MARK)) && partsCutAsMarked(root, parts)) {
      list?.removeAttribute(MARK);
      return { root, refs: split ? split.refs : refsFromTree(root), outlineParts: parts };
    }
  }
  const root = parseXml(text, name, { trimDeep: true }).documentElement;
  return { root, refs: refsFromTree(root), outlineParts: outlinePartsOf(root) };
}
