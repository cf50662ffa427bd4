// The outline panel's tree: one row per shown entry, of which only the rows near the panel's
// visible part are in the document (a virtual list of rows of one height), so that an outline
// of tens of thousands of entries opens at once. A disclosure triangle (or → and ←) opens and
// closes an entry; ↑ and ↓ move between rows; a click or Enter goes to the entry's page.
import { el } from './dom.js';
import { VirtualList } from './viewer/virtual-list.js';
import { currentEntry, hasChildren, rowOf, shownEntry, visibleRows } from './outline-model.js';

/** A row's height, as in panels.css (.ol-item). */
export const ROW_HEIGHT = 30;
/** Rows mounted beyond each end of the visible part. */
const ROWS_BEYOND = 10;

export class OutlineTree {
  /** `scroller`: the panel's scrolling box; `model`: see outline-model.js (its `open` is changed here). */
  constructor(scroller, model, goPage) {
    this.scroller = scroller;
    this.model = model;
    this.goPage = goPage;
    this.current = -1;
    this.focused = -1;
    this.frame = 0;
    this.element = el('div', { class: 'ol-rows', role: 'tree' });
    this.list = new VirtualList(this.element, { element: (r) => this.rowElement(r), overscan: ROWS_BEYOND });
    this.element.addEventListener('click', (e) => this.onClick(e));
    this.element.addEventListener('keydown', (e) => this.onKey(e));
    this.element.addEventListener('focusin', (e) => {
      const entry = Number(e.target.closest?.('.ol-item')?.dataset.entry);
      if (Number.isInteger(entry)) this.focused = entry;
    });
    this.onScroll = () => {
      if (!this.frame) this.frame = requestAnimationFrame(() => { this.frame = 0; this.update(); });
    };
    scroller.addEventListener('scroll', this.onScroll, { passive: true });
    this.relayout();
  }

  /** The rows after an entry opened or closed: the list is laid out and mounted again. */
  relayout() {
    this.rows = visibleRows(this.model);
    const tops = Array.from(this.rows, (_, r) => r * ROW_HEIGHT);
    this.list.clear();
    this.list.setLayout(tops, new Array(this.rows.length).fill(ROW_HEIGHT), this.rows.length * ROW_HEIGHT);
    this.update();
  }

  /** The list's offset within the scroller's content. */
  offset() {
    return this.element.getBoundingClientRect().top - this.scroller.getBoundingClientRect().top + this.scroller.scrollTop;
  }

  /** Mounts the rows near the panel's visible part. */
  update() {
    if (!this.element.isConnected) return;
    this.list.update(Math.max(0, this.scroller.scrollTop - this.offset()), this.scroller.clientHeight);
  }

  rowElement(r) {
    const m = this.model;
    const i = this.rows[r];
    const title = m.titles[i];
    const parent = hasChildren(m, i);
    const item = el('button', {
      class: `ol-item${m.pages[i] < 0 ? ' no-page' : ''}${i === this.shownCurrent() ? ' cur' : ''}`,
      role: 'treeitem',
      'aria-level': String(m.levels[i] + 1),
      'aria-expanded': parent ? String(!!m.open[i]) : null,
      tabindex: i === this.focusTarget() ? '0' : '-1',
      data: { entry: i },
      style: { top: `${r * ROW_HEIGHT}px`, paddingLeft: `${4 + Math.min(m.levels[i], 12) * 14}px` },
    }, [
      el('span', { class: parent ? `ol-twisty${m.open[i] ? ' open' : ''}` : 'ol-twisty none', 'aria-hidden': 'true', data: parent ? { tip: m.open[i] ? '收起' : '展开' } : null }),
      el('span', { class: 'ol-text', text: title, data: { tip: title } }),
    ]);
    if (m.pages[i] >= 0) item.append(el('span', { class: 'ol-pg', text: String(m.pages[i] + 1) }));
    return item;
  }

  /** The entry that takes the keyboard focus when the tree is tabbed into. */
  focusTarget() {
    if (this.focused >= 0 && rowOf(this.rows, this.focused) >= 0) return this.focused;
    const shown = this.shownCurrent();
    return shown >= 0 ? shown : this.rows[0];
  }

  shownCurrent() {
    return this.current >= 0 ? shownEntry(this.model, this.current) : -1;
  }

  onClick(e) {
    const item = e.target.closest?.('.ol-item');
    if (!item) return;
    const i = Number(item.dataset.entry);
    if (e.target.closest('.ol-twisty') && hasChildren(this.model, i)) this.setOpen(i, !this.model.open[i]);
    else if (this.model.pages[i] >= 0) this.goPage(this.model.pages[i]);
  }

  onKey(e) {
    const item = e.target.closest?.('.ol-item');
    if (!item) return;
    const m = this.model;
    const i = Number(item.dataset.entry);
    const r = rowOf(this.rows, i);
    const moves = {
      ArrowDown: () => this.focusRow(r + 1),
      ArrowUp: () => this.focusRow(r - 1),
      Home: () => this.focusRow(0),
      End: () => this.focusRow(this.rows.length - 1),
      ArrowRight: () => {
        if (!hasChildren(m, i)) return;
        if (m.open[i]) this.focusRow(r + 1);
        else this.setOpen(i, true);
      },
      ArrowLeft: () => {
        if (hasChildren(m, i) && m.open[i]) this.setOpen(i, false);
        else if (m.parents[i] >= 0) this.focusRow(rowOf(this.rows, m.parents[i]));
      },
    };
    const move = moves[e.key];
    if (!move) return;
    // the page's own keys (← → turn pages) are not for a focused outline
    e.preventDefault();
    e.stopPropagation();
    move();
  }

  /** Opens or closes an entry; the focus stays on it. */
  setOpen(i, open) {
    const hadFocus = this.element.contains(document.activeElement);
    this.model.open[i] = open ? 1 : 0;
    this.focused = i;
    this.relayout();
    if (hadFocus) this.focusRow(rowOf(this.rows, i));
  }

  /** Brings row r into the panel's view and focuses it. */
  focusRow(r) {
    if (r < 0 || r >= this.rows.length) return;
    this.revealRow(r);
    this.update();
    this.focused = this.rows[r];
    const item = this.list.mounted.get(r);
    for (const other of this.element.querySelectorAll('.ol-item[tabindex="0"]')) other.tabIndex = -1;
    if (item) {
      item.tabIndex = 0;
      item.focus({ preventScroll: true });
    }
  }

  revealRow(r) {
    const top = this.offset() + r * ROW_HEIGHT;
    const view = this.scroller;
    if (top < view.scrollTop) view.scrollTop = top;
    else if (top + ROW_HEIGHT > view.scrollTop + view.clientHeight) view.scrollTop = top + ROW_HEIGHT - view.clientHeight;
  }

  /** Marks the entry of the current page (or the closed entry it lies in) and brings it into view when it changed. */
  markPage(page) {
    const before = this.shownCurrent();
    this.current = currentEntry(this.model, page);
    const shown = this.shownCurrent();
    for (const item of this.element.querySelectorAll('.ol-item.cur')) item.classList.remove('cur');
    if (shown < 0) return;
    const r = rowOf(this.rows, shown);
    this.list.mounted.get(r)?.classList.add('cur');
    if (shown !== before) {
      this.revealRow(r);
      this.update();
    }
  }

  destroy() {
    cancelAnimationFrame(this.frame);
    this.scroller.removeEventListener('scroll', this.onScroll);
    this.list.clear();
    this.element.remove();
  }
}
