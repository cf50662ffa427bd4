// The outline of an OFD document built from its Bookmarks, read from their text a slice at a
// time: field anchors with plain ASCII names are dropped, and an outline without any Chinese
// title counts as none. The top-level bookmarks, anchors too, are the targets of named gotos.
// Entries past the budget (../limits.js) are counted, not read.

import { LIMITS } from '../limits.js';
import { attrValue, scanXml } from './xml-scan.js';

const ASCII_ANCHOR = /^[\x21-\x7e]+$/;
const CHINESE = /[\u4e00-\u9fff]/;

/**
 * Reads a Bookmarks element's text: { nodes, dests, chinese, omitted }, where nodes are
 * {title, pageId, children}, dests maps a top-level bookmark's name to its Dest's PageID,
 * and omitted counts the bookmarks left out by the budget.
 */
export async function readBookmarks(text, { entries = LIMITS.outlineEntries, depth = LIMITS.outlineDepth } = {}) {
  const out = { nodes: [], dests: new Map(), chinese: false, omitted: 0 };
  if (!text) return out;
  let left = entries;
  // frames: { node, children, top, name, destSeen } of the Bookmarks element and the bookmarks read
  const frames = [];
  let ignored = 0; // depth inside an element whose content is not read
  let cut = false; // whether the ignored element was left out by the budget
  await scanXml(text, {
    open(tag, raw) {
      if (ignored) {
        ignored += 1;
        if (cut && tag === 'Bookmark') out.omitted += 1;
        return;
      }
      const parent = frames[frames.length - 1];
      if (!parent) {
        frames.push({ children: out.nodes, top: true });
        return;
      }
      if (tag === 'Dest' && parent.node !== undefined && !parent.destSeen) {
        parent.destSeen = true;
        const pageId = attrValue(raw, 'PageID');
        if (parent.node) parent.node.pageId = pageId;
        if (parent.name !== undefined) out.dests.set(parent.name, pageId);
      }
      if (tag !== 'Bookmark' || parent.node === null) {
        ignored = 1;
        cut = false;
        return;
      }
      if (left <= 0 || frames.length > depth) {
        out.omitted += 1;
        ignored = 1;
        cut = true;
        return;
      }
      left -= 1;
      const name = attrValue(raw, 'Name');
      const title = (name || '').trim();
      const anchor = !!title && ASCII_ANCHOR.test(title);
      const node = anchor ? null : { title: title || '（未命名）', pageId: undefined, children: [] };
      if (node) {
        if (CHINESE.test(title)) out.chinese = true;
        parent.children.push(node);
      }
      frames.push({ node, children: node?.children, name: parent.top ? name : undefined, destSeen: false });
    },
    close() {
      if (ignored) ignored -= 1;
      else frames.pop();
    },
  });
  return out;
}
