// The document's outline as OutlineNodes, resolved to 0-based page indexes and cached
// on the Document (also when reading it fails). Entries past the budget of entries and
// levels (../limits.js) are counted, not kept; the destinations of those kept are asked of
// the library many at a time.
import { LIMITS } from '../limits.js';

export const UNTITLED = '（无标题）';
/** Destinations asked of the library at once. */
const RESOLVED_AT_ONCE = 64;

async function resolvePage(pdf, dest) {
  try {
    const explicit = typeof dest === 'string' ? await pdf.getDestination(dest) : dest;
    if (!Array.isArray(explicit) || explicit.length === 0) return null;
    return await pdf.getPageIndex(explicit[0]);
  } catch {
    return null;
  }
}

/** The library's items as nodes in reading order (pages not yet resolved), without recursion: { nodes, kept, omitted }. */
function keptNodes(items, { entries = LIMITS.outlineEntries, depth = LIMITS.outlineDepth } = {}) {
  const nodes = [];
  const kept = [];
  let omitted = 0;
  const stack = [{ list: items, at: 0, into: nodes, level: 1 }];
  while (stack.length) {
    const top = stack[stack.length - 1];
    if (top.at >= top.list.length) {
      stack.pop();
      continue;
    }
    const item = top.list[top.at++];
    if (kept.length >= entries || top.level > depth) {
      omitted += countItems(item);
      continue;
    }
    const node = { title: String(item.title ?? '').trim() || UNTITLED, page: null, children: [] };
    if (item.count < 0) node.open = false;
    top.into.push(node);
    kept.push({ node, dest: item.dest });
    if (item.items?.length) stack.push({ list: item.items, at: 0, into: node.children, level: top.level + 1 });
  }
  return { nodes, kept, omitted };
}

function countItems(item) {
  let n = 0;
  const stack = [item];
  while (stack.length) {
    const it = stack.pop();
    n += 1;
    for (const child of it.items ?? []) stack.push(child);
  }
  return n;
}

/** The outline of a PDF Document: [{title, page, open?, children}], with `omitted` when the budget left entries out. */
export async function getPdfOutline(doc) {
  if (doc._outline) return doc._outline;
  let nodes = [];
  try {
    const items = await doc.pdf.getOutline();
    if (items?.length) {
      const read = keptNodes(items);
      for (let at = 0; at < read.kept.length; at += RESOLVED_AT_ONCE) {
        const batch = read.kept.slice(at, at + RESOLVED_AT_ONCE);
        const pages = await Promise.all(batch.map(({ dest }) => resolvePage(doc.pdf, dest)));
        batch.forEach(({ node }, k) => { node.page = pages[k]; });
      }
      nodes = read.nodes;
      if (read.omitted) nodes.omitted = read.omitted;
    }
  } catch {
    nodes = [];
  }
  doc._outline = nodes;
  return nodes;
}
