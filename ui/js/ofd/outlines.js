// The document's own outline (Outlines: nested OutlineElem entries whose CLICK action goes to
// a page, by a destination or by the name of a bookmark), and the choice between it and
// the outline made from the Bookmarks.

import { parseOutline } from './outline.js';
import { attr, children, first } from './xml.js';

/** The page index an action's Goto leads to: its Dest, or the Dest of the bookmark it names. */
function gotoPage(action, pageIndex, bookmarkDests) {
  const go = first(action, 'Goto');
  if (!go) return undefined;
  const dest = first(go, 'Dest') || bookmarkDests.get(attr(first(go, 'Bookmark'), 'Name'));
  const pageId = attr(dest, 'PageID');
  return pageId !== undefined && pageIndex.has(pageId) ? pageIndex.get(pageId) : undefined;
}

function entryPage(elem, pageIndex, bookmarkDests) {
  for (const action of children(first(elem, 'Actions'), 'Action')) {
    const page = gotoPage(action, pageIndex, bookmarkDests);
    if (page !== undefined) return page;
  }
  return undefined;
}

function walk(el, pageIndex, bookmarkDests) {
  return children(el, 'OutlineElem').map((elem) => ({
    title: (attr(elem, 'Title') || '').trim() || '（未命名）',
    page: entryPage(elem, pageIndex, bookmarkDests),
    children: walk(elem, pageIndex, bookmarkDests),
  }));
}

/** OutlineNode list from an Outlines element; Bookmarks give the targets of named gotos. */
export function parseOutlines(outlines, pageIndex, bookmarks) {
  if (!outlines) return [];
  const bookmarkDests = new Map(children(bookmarks, 'Bookmark').map((b) => [attr(b, 'Name'), first(b, 'Dest')]));
  return walk(outlines, pageIndex, bookmarkDests);
}

/** The outline of a document root: from its Bookmarks when they make one, else from its Outlines. */
export function documentOutline(root, pageIndex) {
  const bookmarks = first(root, 'Bookmarks');
  const fromBookmarks = parseOutline(bookmarks, pageIndex);
  return fromBookmarks.length ? fromBookmarks : parseOutlines(first(root, 'Outlines'), pageIndex, bookmarks);
}
