// Reading the elements of a long XML part as text, a slice at a time: the tags (local names
// and their raw attributes) are handed to a visitor in document order, and the page gets its
// turn between slices. Text, comments, CDATA and processing instructions are passed over.
// It reads leniently: where the markup stops making sense, the reading stops there.

import { nextTask } from '../engine/next-task.js';

const now = () => (globalThis.performance ? performance.now() : Date.now());

const TAG = /<(\/?)(?:[A-Za-z_][\w.-]*:)?([A-Za-z_][\w.-]*)((?:\s+[^\s=/>]+\s*=\s*(?:"[^"]*"|'[^']*'))*)\s*(\/?)>/y;
const SKIPS = [['<!--', '-->'], ['<![CDATA[', ']]>'], ['<?', '?>'], ['<!', '>']];
/** Tags read between two looks at the clock. */
const TAGS_PER_LOOK = 512;

/** Where the markup at `at` (a "<" that opens no tag) ends, or -1 when it makes no sense. */
function skipMarkup(text, at) {
  for (const [open, close] of SKIPS) {
    if (!text.startsWith(open, at)) continue;
    const end = text.indexOf(close, at + open.length);
    return end < 0 ? -1 : end + close.length;
  }
  return -1;
}

/**
 * Reads the tags of `text`: `visitor.open(name, rawAttributes)` for each start tag (an empty
 * element's too), `visitor.close(name)` for each end tag and after each empty element. A
 * visitor that returns false from `open` or `close` stops the reading. Every `sliceMs` of
 * reading the page gets its turn. Resolves with whether the text was read to its end.
 */
export async function scanXml(text, visitor, { sliceMs = 25 } = {}) {
  let since = now();
  let tags = 0;
  for (let at = text.indexOf('<'); at >= 0; at = text.indexOf('<', at)) {
    TAG.lastIndex = at;
    const m = TAG.exec(text);
    if (!m) {
      at = skipMarkup(text, at);
      if (at < 0) return false;
      continue;
    }
    at = TAG.lastIndex;
    const [, end, name, raw, empty] = m;
    if (end ? visitor.close(name) === false : visitor.open(name, raw) === false) return false;
    if (empty && !end && visitor.close(name) === false) return false;
    if (++tags % TAGS_PER_LOOK === 0 && now() - since > sliceMs) {
      await nextTask();
      since = now();
    }
  }
  return true;
}

const ENTITIES = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };

function decodeReference(whole, name) {
  if (name[0] !== '#') return ENTITIES[name] ?? whole;
  const code = name[1] === 'x' || name[1] === 'X' ? parseInt(name.slice(2), 16) : parseInt(name.slice(1), 10);
  return Number.isInteger(code) && code >= 0 && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff) ? String.fromCodePoint(code) : whole;
}

const ATTRIBUTE = /\s+([^\s=]+)\s*=\s*(?:"([^"]*)"|'([^']*)')/g;

/** An attribute's value from a tag's raw attributes, references decoded; undefined when absent. */
export function attrValue(raw, name) {
  if (!raw || !raw.includes(name)) return undefined;
  for (const m of raw.matchAll(ATTRIBUTE)) {
    if (m[1] !== name) continue;
    const value = (m[2] ?? m[3]).replace(/[\t\n\r]/g, ' ');
    return value.includes('&') ? value.replace(/&(#x[0-9a-fA-F]+|#\d+|[A-Za-z]+);/g, decodeReference) : value;
  }
  return undefined;
}
