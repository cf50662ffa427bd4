// A virtual list: of a long column of items, only those near the visible part are in the
// document. The container's height comes from the items' laid-out tops and heights (estimates
// until sizes are known); items are placed absolutely and mounted or unmounted as the view
// moves. Views keep their elements while unmounted, so a drawn item comes back drawn.

/** The first index whose bottom lies below `offset` (tops ascending). */
export function firstBelow(tops, heights, offset) {
  let lo = 0;
  let hi = tops.length - 1;
  let found = tops.length;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (tops[mid] + heights[mid] > offset) {
      found = mid;
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return found;
}

/** The last index whose top lies above `offset`. */
export function lastAbove(tops, offset) {
  let lo = 0;
  let hi = tops.length - 1;
  let found = -1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (tops[mid] < offset) {
      found = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return found;
}

/** The items that overlap [from, to): [first, last], or null when none do. */
export function itemsWithin(tops, heights, from, to) {
  const first = firstBelow(tops, heights, from);
  const last = lastAbove(tops, to);
  return first <= last ? [first, last] : null;
}

export class VirtualList {
  /**
   * @param {HTMLElement} container  positioned box whose height the list sets
   * @param {{element(i):HTMLElement, unmounted?(i):void, overscan?:number}} items
   *   `element(i)` gives item i's element (made on demand); `overscan` is how many items
   *   beyond each end of the visible part stay mounted.
   */
  constructor(container, items) {
    this.container = container;
    this.items = items;
    this.overscan = items.overscan ?? 8;
    this.tops = [];
    this.heights = [];
    this.mounted = new Map();
  }

  /** New geometry: tops and heights (px) and the container's size. */
  setLayout(tops, heights, height, width) {
    this.tops = tops;
    this.heights = heights;
    this.container.style.height = `${height}px`;
    if (width != null) this.container.style.width = `${width}px`;
    for (const i of [...this.mounted.keys()]) if (i >= tops.length) this.unmount(i);
  }

  /** [first, last] of the items visible in [scrollTop, scrollTop + viewHeight), or null. */
  visible(scrollTop, viewHeight) {
    return itemsWithin(this.tops, this.heights, scrollTop, scrollTop + viewHeight);
  }

  /** Mounts the items around the visible part and unmounts the others. */
  update(scrollTop, viewHeight) {
    const n = this.tops.length;
    const seen = this.visible(scrollTop, Math.max(1, viewHeight)) || [0, -1];
    const first = Math.max(0, seen[0] - this.overscan);
    const last = Math.min(n - 1, (seen[1] < 0 ? 0 : seen[1]) + this.overscan);
    for (const i of [...this.mounted.keys()]) if (i < first || i > last) this.unmount(i);
    // the mounted items stay one run in index order: new ones go before or after it
    const lowest = this.mounted.size ? Math.min(...this.mounted.keys()) : Infinity;
    const before = document.createDocumentFragment();
    const after = document.createDocumentFragment();
    for (let i = first; i <= last; i++) {
      if (this.mounted.has(i)) continue;
      const element = this.items.element(i);
      this.mounted.set(i, element);
      (i < lowest ? before : after).append(element);
    }
    if (before.childNodes.length) this.container.prepend(before);
    if (after.childNodes.length) this.container.append(after);
    return seen[1] >= seen[0] ? seen : null;
  }

  unmount(i) {
    const element = this.mounted.get(i);
    this.mounted.delete(i);
    element?.remove();
    this.items.unmounted?.(i);
  }

  /** Unmounts everything. */
  clear() {
    for (const i of [...this.mounted.keys()]) this.unmount(i);
  }

  get mountedCount() {
    return this.mounted.size;
  }
}
