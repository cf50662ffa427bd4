// The document's own outline (Outlines: nested OutlineElem entries whose CLICK action goes to
// a page, by a destination or by the name of a bookmark), and the choice between it and
// the outline made from the Bookmarks. Both are read from their text a slice at a time
// (Document.xml hands them over unparsed, see page-list.js); entries past the budget
// (../limits.js) are counted, not read.

import { LIMITS } from '../limits.js';
import { readBookmarks } from './outline.js';
import { attrValue, scanXml } from './xml-scan.js';
import { nextTask } from '../engine/next-task.js';

/** Goto targets kept per entry: the first that leads to a page wins. */
const TARGETS_PER_ENTRY = 8;

/**
 * Reads an Outlines element's text: { nodes, omitted }, nodes being {title, open, targets,
 * children}; a target is { pageId } (a destination) or { bookmark } (a bookmark's name).
 */
export async function readOutlineElems(text, { entries = LIMITS.outlineEntries, depth = LIMITS.outlineDepth } = {}) {
  const out = { nodes: [], omitted: 0 };
  if (!text) return out;
  let left = entries;
  // frames: the Outlines element, entries, and an entry's Actions, Action and Goto
  const frames = [];
  let ignored = 0;
  let cut = false;
  let entryDepth = 0;
  const ignore = (isCut) => { ignored = 1; cut = isCut; };

  const openEntry = (parent, raw) => {
    if (left <= 0 || entryDepth >= depth) {
      out.omitted += 1;
      ignore(true);
      return;
    }
    left -= 1;
    entryDepth += 1;
    const node = { title: (attrValue(raw, 'Title') || '').trim() || '（未命名）', open: attrValue(raw, 'Expanded') !== 'false', targets: [], children: [] };
    parent.node ? parent.node.children.push(node) : out.nodes.push(node);
    frames.push({ kind: 'entry', node });
  };

  // what each kind of frame reads: the child's tag → the frame it makes (or none: ignored)
  const readers = {
    root: (parent, tag, raw) => (tag === 'OutlineElem' ? openEntry(parent, raw) : ignore(false)),
    entry: (parent, tag, raw) => {
      if (tag === 'OutlineElem') openEntry(parent, raw);
      else if (tag === 'Actions') frames.push({ kind: 'actions', node: parent.node });
      else ignore(false);
    },
    actions: (parent, tag) => (tag === 'Action' ? frames.push({ kind: 'action', node: parent.node, gotoSeen: false }) : ignore(false)),
    action: (parent, tag) => {
      if (tag !== 'Goto' || parent.gotoSeen) return ignore(false);
      parent.gotoSeen = true;
      return frames.push({ kind: 'goto', node: parent.node, target: null });
    },
    goto: (parent, tag, raw) => {
      if (tag === 'Dest' && !parent.target?.dest) parent.target = { dest: true, pageId: attrValue(raw, 'PageID') };
      else if (tag === 'Bookmark' && !parent.target) parent.target = { bookmark: attrValue(raw, 'Name') };
      ignore(false);
    },
  };

  await scanXml(text, {
    open(tag, raw) {
      if (ignored) {
        ignored += 1;
        if (cut && tag === 'OutlineElem') out.omitted += 1;
        return;
      }
      const parent = frames[frames.length - 1];
      if (!parent) frames.push({ kind: 'root', node: null });
      else readers[parent.kind](parent, tag, raw);
    },
    close() {
      if (ignored) {
        ignored -= 1;
        return;
      }
      const frame = frames.pop();
      if (frame?.kind === 'entry') entryDepth -= 1;
      if (frame?.kind === 'goto' && frame.target && frame.node.targets.length < TARGETS_PER_ENTRY) frame.node.targets.push(frame.target);
    },
  });
  return out;
}

/** The index of each page by its ID (an ID given twice leads to its later page). */
function pageIndexOf(pages) {
  const pageIndex = new Map();
  pages.forEach((page, index) => pageIndex.set(page.id, index));
  return pageIndex;
}

/** Resolves the read nodes' targets to page indexes, in place and without recursion. */
function resolvePages(nodes, pageOf) {
  const stack = [...nodes];
  while (stack.length) {
    const node = stack.pop();
    node.page = pageOf(node);
    delete node.pageId;
    delete node.targets;
    for (const child of node.children) stack.push(child);
  }
  return nodes;
}

/**
 * The outline of a Document: from its Bookmarks when they make one, else from its
 * Outlines; a list of {title, page, children} (Outlines' entries also say whether they are
 * `open`), with `omitted` set on it when the budget left entries out. Read once.
 */
export function readOutline(doc) {
  doc.outlineRead ??= readDocumentOutline(doc.outlineParts ?? {}, pageIndexOf(doc.pages));
  return doc.outlineRead;
}

async function readDocumentOutline({ Bookmarks: bookmarksText, Outlines: outlinesText }, pageIndex) {
  const indexOf = (pageId) => (pageId !== undefined && pageIndex.has(pageId) ? pageIndex.get(pageId) : undefined);
  const marks = await readBookmarks(bookmarksText);
  await nextTask();
  let nodes;
  let omitted;
  if (marks.chinese && marks.nodes.length) {
    nodes = resolvePages(marks.nodes, (node) => indexOf(node.pageId));
    omitted = marks.omitted;
  } else {
    const elems = await readOutlineElems(outlinesText);
    await nextTask();
    const targetPage = (t) => indexOf(t.dest ? t.pageId : marks.dests.get(t.bookmark));
    nodes = resolvePages(elems.nodes, (node) => node.targets.map(targetPage).find((p) => p !== undefined));
    omitted = elems.omitted;
  }
  if (omitted) nodes.omitted = omitted;
  return nodes;
}
