// The outline readers' nodes as the engine's OutlineEntry values: a page that leads
// nowhere is null, children are always a list, an entry is open unless its node says not.
// The count of entries a reader left out goes along as the list's `omitted`.

/** OutlineEntry[] from nodes {title, page, open?, children}. */
export function outlineEntries(nodes) {
  if (!Array.isArray(nodes)) return [];
  const entries = nodes.map((node) => ({
    title: String(node?.title ?? ''),
    page: Number.isInteger(node?.page) ? node.page : null,
    open: node?.open !== false,
    children: outlineEntries(node?.children),
  }));
  if (nodes.omitted > 0) entries.omitted = nodes.omitted;
  return entries;
}
