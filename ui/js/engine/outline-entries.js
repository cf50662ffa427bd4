// The outline readers' nodes as the engine's OutlineEntry values: a page that leads
// nowhere is null, children are always a list.

/** OutlineEntry[] from nodes {title, page, children}. */
export function outlineEntries(nodes) {
  if (!Array.isArray(nodes)) return [];
  return nodes.map((node) => ({
    title: String(node?.title ?? ''),
    page: Number.isInteger(node?.page) ? node.page : null,
    children: outlineEntries(node?.children),
  }));
}
