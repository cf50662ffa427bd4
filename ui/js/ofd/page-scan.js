// Shortens a huge page content file before it is parsed. The renderer draws at most
// LIMITS.pageObjects objects of a page; a page file with a hundred thousand objects would
// still be parsed whole in one long task. A small tag scanner walks the text once, finds the
// page's objects in the order they are drawn, and cuts out every object after the first
// `keep` ones; the rest of the document (page, areas, template references, content, layers
// and page blocks with all their attributes) is kept as written, so the shortened text is
// parsed like the original. The text of a kept TextCode is cut after the characters one text
// object may draw (and one more, so that drawing still sees there was more): a single code
// of millions of characters would otherwise be parsed whole too. Whatever the scanner does
// not understand (a DOCTYPE, broken markup, an unexpected root) makes it give up: the caller
// then parses the whole text.

import { NOT_CONTENT, OBJECT_KINDS } from './content.js';

// After the element name: attributes (name = quoted value, no '<' in values) up to '>' or '/>'.
const TAG_REST = /(?:\s+[^\s=/>"'<]+\s*=\s*(?:"[^"<]*"|'[^'<]*'))*\s*(\/?)>/y;
// An element name: not starting with a digit, '-', '.', or anything that ends a tag.
const NAME = /[^\s/>!?"'<=0-9.-][^\s/>"'<=]*/y;
const END_TAG = /\/([^\s/>"'<=]+)\s*>/y;
const BLANK = /^\s*$/;
// Faults the tag scanner would not see in the objects it leaves out: a reference to an
// entity that is not predefined, a character XML does not allow. (Also met in comments or
// CDATA, where they are harmless; the page is then simply parsed whole.)
const DOUBTFUL = /&(?!(?:lt|gt|amp|quot|apos|#[0-9]+|#x[0-9a-fA-F]+);)|[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]/;

const localName = (qname) => qname.slice(qname.lastIndexOf(':') + 1);

/**
 * Where the text from `from` holds `count` characters (an entity or a surrogate pair counts
 * as one), or undefined when it ends first or an entity is not closed within it.
 */
function afterChars(text, from, to, count) {
  let at = from;
  for (let n = 0; n < count; n++) {
    if (at >= to) return undefined;
    const c = text.charCodeAt(at);
    if (c === 0x26) {
      const semi = text.indexOf(';', at);
      if (semi < 0 || semi >= to) return undefined;
      at = semi + 1;
    } else {
      at += c >= 0xd800 && c <= 0xdbff ? 2 : 1;
    }
  }
  return at < to ? at : undefined;
}
const prefixOf = (qname) => qname.slice(0, Math.max(0, qname.lastIndexOf(':')));
const NS_DECLARATION = /\sxmlns(?::([^\s=]+))?\s*=/g;
const XMLNS = /xmlns/g;

// What an element's children are to the renderer: WALKED (drawn in order, objects among
// them count), or INERT (inside an object, or never content).
const WALKED = 1;
const INERT = 2;

/**
 * The page text with every drawn object after the first `keep` left out and every kept
 * TextCode cut after `codeChars` characters: { text, objectsLeftOut } (whether objects went),
 * or undefined when nothing needs to go or the text is not one the scanner fully understands.
 * Objects count as the renderer meets them: below the page, outside objects and outside
 * elements that never hold content (Template, Area, PageRes, Actions …), in document order.
 */
export function shortenPage(text, keep, codeChars = Infinity) {
  if (DOUBTFUL.test(text)) return undefined;
  // Namespaces are declared only on the page, layers and blocks, which are kept: a left-out
  // object then cannot hide a declaration, and the prefix of every element is checked.
  const declarations = text.match(XMLNS)?.length ?? 0;
  let declared = 0;
  const stack = []; // { name, kind, drop: start of a left-out object or -1, prefixes in scope }
  const cuts = []; // [start, end) pairs, in order
  let count = 0;
  let rootSeen = false;
  let i = 0;
  const cut = (start, end) => {
    const last = cuts[cuts.length - 1];
    if (last && BLANK.test(text.slice(last[1], start))) last[1] = end;
    else cuts.push([start, end]);
  };
  for (;;) {
    const lt = text.indexOf('<', i);
    if (lt < 0) {
      if (stack.length || !rootSeen || !BLANK.test(text.slice(i))) return undefined;
      break;
    }
    if (!stack.length && !BLANK.test(text.slice(i, lt))) return undefined;
    const c = text[lt + 1];
    if (c === '!') {
      if (text.startsWith('<!--', lt)) {
        const end = text.indexOf('-->', lt + 4);
        if (end < 0) return undefined;
        i = end + 3;
      } else if (text.startsWith('<![CDATA[', lt) && stack.length) {
        const end = text.indexOf(']]>', lt + 9);
        if (end < 0) return undefined;
        i = end + 3;
      } else {
        return undefined; // a DOCTYPE (it may declare entities) or broken markup
      }
      continue;
    }
    if (c === '?') {
      const end = text.indexOf('?>', lt + 2);
      if (end < 0) return undefined;
      i = end + 2;
      continue;
    }
    if (c === '/') {
      END_TAG.lastIndex = lt + 1;
      const m = END_TAG.exec(text);
      const open = stack.pop();
      if (!m || !open || open.name !== m[1]) return undefined;
      i = END_TAG.lastIndex;
      if (open.drop >= 0) cut(open.drop, i);
      continue;
    }
    NAME.lastIndex = lt + 1;
    const name = NAME.exec(text)?.[0];
    if (!name) return undefined;
    TAG_REST.lastIndex = lt + 1 + name.length;
    const rest = TAG_REST.exec(text);
    if (!rest) return undefined;
    i = TAG_REST.lastIndex;
    const local = localName(name);
    const parent = stack[stack.length - 1];
    let kind = INERT;
    let drop = -1;
    if (!parent) {
      if (rootSeen || local !== 'Page') return undefined;
      rootSeen = true;
      kind = WALKED;
    } else if (parent.kind === WALKED) {
      if (OBJECT_KINDS.has(local)) {
        count += 1;
        if (count > keep) drop = lt;
      } else if (!NOT_CONTENT.has(local)) {
        kind = WALKED;
      }
    }
    const inDrop = drop >= 0 || Boolean(parent?.inDrop);
    if (local === 'TextCode' && rest[1] !== '/' && !inDrop && localName(parent?.name ?? '') === 'TextObject') {
      const end = text.indexOf('<', i);
      const at = end - i > codeChars ? afterChars(text, i, end, codeChars) : undefined;
      if (at !== undefined) cut(at, end);
    }
    let prefixes = parent?.prefixes;
    if (kind === WALKED) {
      const tag = text.slice(lt, i);
      for (const m of tag.matchAll(NS_DECLARATION)) {
        if (prefixes === parent?.prefixes) prefixes = new Set(prefixes);
        if (m[1]) prefixes.add(m[1]);
        declared += 1;
      }
    }
    const prefix = prefixOf(name);
    if (prefix && !prefixes?.has(prefix)) return undefined;
    if (rest[1] === '/') {
      if (drop >= 0) cut(drop, i);
      if (!parent) return undefined; // an empty page: nothing to shorten
    } else {
      stack.push({ name, kind, drop, prefixes, inDrop });
    }
  }
  if (!cuts.length || declared !== declarations) return undefined;
  const objectsLeftOut = count > keep;
  const pieces = [];
  let from = 0;
  for (const [start, end] of cuts) {
    pieces.push(text.slice(from, start));
    from = end;
  }
  pieces.push(text.slice(from));
  return { text: pieces.join(''), objectsLeftOut };
}
