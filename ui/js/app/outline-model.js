// An outline as flat columns in reading order, for a panel that shows only the rows it
// needs: each entry's title, page, level, parent and the end of its subtree, and whether it
// is open. The rows shown are the entries none of whose ancestors is closed.

/**
 * The columns of OutlineEntry[] (see ../engine/interface.js), read without recursion:
 * { count, titles, pages (−1: none), levels, parents (−1: none), ends, open }.
 */
export function flattenOutline(entries) {
  const titles = [];
  const pageList = [];
  const levelList = [];
  const parentList = [];
  const openList = [];
  const stack = [{ list: entries ?? [], at: 0, index: -1 }];
  const ends = [];
  while (stack.length) {
    const top = stack[stack.length - 1];
    if (top.at >= top.list.length) {
      stack.pop();
      if (top.index >= 0) ends[top.index] = titles.length;
      continue;
    }
    const entry = top.list[top.at++];
    const index = titles.length;
    titles.push(String(entry?.title ?? ''));
    pageList.push(Number.isInteger(entry?.page) ? entry.page : -1);
    levelList.push(stack.length - 1);
    parentList.push(top.index);
    openList.push(entry?.open === false ? 0 : 1);
    stack.push({ list: Array.isArray(entry?.children) ? entry.children : [], at: 0, index });
  }
  return {
    count: titles.length,
    titles,
    pages: Int32Array.from(pageList),
    levels: Int32Array.from(levelList),
    parents: Int32Array.from(parentList),
    ends: Int32Array.from(ends),
    open: Uint8Array.from(openList),
  };
}

/** Whether the entry has children. */
export function hasChildren(model, i) {
  return model.ends[i] > i + 1;
}

/** The entries shown as rows, in order: a closed entry's subtree is passed over. */
export function visibleRows(model) {
  const rows = [];
  for (let i = 0; i < model.count;) {
    rows.push(i);
    i = model.open[i] && hasChildren(model, i) ? i + 1 : model.ends[i];
  }
  return Int32Array.from(rows);
}

/** The row showing entry `i` (rows ascending), or −1 when it is hidden. */
export function rowOf(rows, i) {
  let lo = 0;
  let hi = rows.length - 1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (rows[mid] === i) return mid;
    if (rows[mid] < i) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

/**
 * The entry of the current page: among the entries that lead to a page, in reading order,
 * the last one at or before it, the walk stopping at the first beyond it; −1 for none.
 */
export function currentEntry(model, page) {
  let found = -1;
  for (let i = 0; i < model.count; i++) {
    const p = model.pages[i];
    if (p < 0) continue;
    if (p > page) break;
    found = i;
  }
  return found;
}

/** The row that stands for entry `i`: the entry itself, or its outermost closed ancestor. */
export function shownEntry(model, i) {
  let shown = i;
  for (let p = model.parents[i]; p >= 0; p = model.parents[p]) if (!model.open[p]) shown = p;
  return shown;
}
