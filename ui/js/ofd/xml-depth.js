// Cuts the elements nested deeper than a limit out of an XML text, so that the rest of a
// part can still be parsed: the web view's parser refuses a whole text once its elements
// nest a few thousand deep, and a crafted outline or page block does that in a few
// kilobytes. A small tag scanner walks the text once; comments, CDATA sections and
// processing instructions are skipped, quoted attribute values may hold '>'. A text it does
// not understand (a DOCTYPE, which may declare entities that add elements; broken markup)
// is left to the parser to report.

const isSpace = (c) => c === 0x20 || c === 0x09 || c === 0x0a || c === 0x0d;

/** The end (index after '>') of the start or end tag at `lt`, and whether it closes itself. */
function tagEnd(text, lt) {
  for (let i = lt + 1; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === 0x22 || c === 0x27) {
      const close = text.indexOf(c === 0x22 ? '"' : "'", i + 1);
      if (close < 0) return undefined;
      i = close;
    } else if (c === 0x3e) {
      return { end: i + 1, empty: text.charCodeAt(i - 1) === 0x2f };
    } else if (c === 0x3c) {
      return undefined;
    }
  }
  return undefined;
}

/** The local name of the element whose start tag begins at `lt`. */
function localNameAt(text, lt) {
  let i = lt + 1;
  while (i < text.length && !isSpace(text.charCodeAt(i)) && text[i] !== '>' && text[i] !== '/') i++;
  const qname = text.slice(lt + 1, i);
  return qname.slice(qname.lastIndexOf(':') + 1);
}

/** Where the markup that starts with '<!' or '<?' at `lt` ends, or undefined for one not skipped. */
function skipMarkup(text, lt) {
  const skip = (open, close) => {
    if (!text.startsWith(open, lt)) return undefined;
    const end = text.indexOf(close, lt + open.length);
    return end < 0 ? -1 : end + close.length;
  };
  return skip('<!--', '-->') ?? skip('<![CDATA[', ']]>') ?? skip('<?', '?>');
}

/**
 * The text without the elements nested deeper than `maxDepth` (the root is at depth 1):
 * { text, parts } where `parts` are the local names of the root's children that lost
 * something (for a limit of 1, of those cut). Undefined when nothing is that deep,
 * or when the text is not one the scanner fully understands.
 */
export function cutDeepElements(text, maxDepth) {
  const cuts = [];
  const parts = new Set();
  let depth = 0;
  let cutFrom = -1; // start of the element being cut, while inside it
  let part = '';
  let i = 0;
  for (;;) {
    const lt = text.indexOf('<', i);
    if (lt < 0) break;
    const c = text[lt + 1];
    if (c === '!' || c === '?') {
      const end = skipMarkup(text, lt);
      if (end === undefined || end < 0) return undefined;
      i = end;
      continue;
    }
    const tag = tagEnd(text, lt);
    if (!tag) return undefined;
    i = tag.end;
    if (c === '/') {
      if (depth === 0) return undefined;
      depth -= 1;
      if (cutFrom >= 0 && depth === maxDepth) {
        cuts.push([cutFrom, i]);
        cutFrom = -1;
      }
      continue;
    }
    if (depth === 1) part = localNameAt(text, lt);
    if (depth === maxDepth && cutFrom < 0) {
      parts.add(part);
      if (tag.empty) cuts.push([lt, i]);
      else cutFrom = lt;
    }
    if (!tag.empty) depth += 1;
  }
  if (depth !== 0 || !cuts.length) return undefined;
  const pieces = [];
  let from = 0;
  for (const [start, end] of cuts) {
    pieces.push(text.slice(from, start));
    from = end;
  }
  pieces.push(text.slice(from));
  return { text: pieces.join(''), parts: [...parts] };
}
