// The outline of an OFD document, built from its Bookmarks: field anchors with plain
// ASCII names are dropped, and an outline without any Chinese title counts as none.

import { attr, children, first } from './xml.js';

const ASCII_ANCHOR = /^[\x21-\x7e]+$/;
const CHINESE = /[\u4e00-\u9fff]/;

function walk(el, pageIndex, seen) {
  const nodes = [];
  for (const mark of children(el, 'Bookmark')) {
    const name = (attr(mark, 'Name') || '').trim();
    if (name && ASCII_ANCHOR.test(name)) continue;
    if (CHINESE.test(name)) seen.chinese = true;
    const pageId = attr(first(mark, 'Dest'), 'PageID');
    const page = pageId !== undefined && pageIndex.has(pageId) ? pageIndex.get(pageId) : undefined;
    nodes.push({ title: name || '（未命名）', page, children: walk(mark, pageIndex, seen) });
  }
  return nodes;
}

/** OutlineNode list from a Bookmarks element and the page-ID → index map. */
export function parseOutline(bookmarks, pageIndex) {
  if (!bookmarks) return [];
  const seen = { chinese: false };
  const tree = walk(bookmarks, pageIndex, seen);
  return seen.chinese ? tree : [];
}
