// The outline panel's page grid for a document without an outline: four page buttons a row,
// of which only the rows near the panel's visible part are in the document (a 100,000-page
// document scrolls through 25,000 rows with about a hundred buttons). The grid keeps the
// full height with padding above and below the mounted rows.
import { el } from './dom.js';

const COLUMNS = 4;
/** A row's height and the gap below it, as in panels.css (.ol-pgbtn height, .ol-grid gap). */
const ROW_STEP = 28 + 6;
/** Rows mounted beyond each end of the visible part. */
const ROWS_BEYOND = 8;

export class PageGrid {
  /** `scroller` is the panel's scrolling box; `goPage(i)` goes to page i. */
  constructor(scroller, pageCount, goPage) {
    this.scroller = scroller;
    this.pageCount = pageCount;
    this.rows = Math.ceil(pageCount / COLUMNS);
    this.range = null;
    this.current = -1;
    this.frame = 0;
    this.element = el('div', { class: 'ol-grid' });
    this.element.addEventListener('click', (e) => {
      const b = e.target.closest?.('.ol-pgbtn');
      if (b) goPage(Number(b.dataset.index));
    });
    /** Mounts the rows of the view at the next frame. */
    this.onScroll = () => {
      if (!this.frame) this.frame = requestAnimationFrame(() => { this.frame = 0; this.update(); });
    };
    scroller.addEventListener('scroll', this.onScroll, { passive: true });
  }

  /** The rows [first, last] to mount for the scroller's present view. */
  wantedRows() {
    const view = this.scroller.clientHeight;
    const top = this.element.getBoundingClientRect().top - this.scroller.getBoundingClientRect().top + this.scroller.scrollTop;
    const offset = Math.max(0, this.scroller.scrollTop - top);
    const first = Math.max(0, Math.floor(offset / ROW_STEP) - ROWS_BEYOND);
    const last = Math.min(this.rows - 1, Math.ceil((offset + view) / ROW_STEP) + ROWS_BEYOND);
    return [first, Math.max(first, last)];
  }

  /** Mounts the rows near the view (nothing changes while the same rows are wanted). */
  update() {
    if (!this.element.isConnected || !this.rows) return;
    const [first, last] = this.wantedRows();
    if (this.range && this.range[0] === first && this.range[1] === last) return;
    this.range = [first, last];
    const end = Math.min(this.pageCount, (last + 1) * COLUMNS);
    const buttons = [];
    for (let i = first * COLUMNS; i < end; i++) {
      buttons.push(el('button', { class: i === this.current ? 'ol-pgbtn cur' : 'ol-pgbtn', data: { index: i }, text: String(i + 1) }));
    }
    this.element.style.paddingTop = `${first * ROW_STEP}px`;
    this.element.style.paddingBottom = `${(this.rows - 1 - last) * ROW_STEP}px`;
    this.element.replaceChildren(...buttons);
  }

  /** Marks the current page's button (also when its row is mounted later). */
  markCurrent(index) {
    if (index === this.current) return;
    this.element.querySelector('.ol-pgbtn.cur')?.classList.remove('cur');
    this.current = index;
    this.element.querySelector(`.ol-pgbtn[data-index="${index}"]`)?.classList.add('cur');
  }

  destroy() {
    cancelAnimationFrame(this.frame);
    this.scroller.removeEventListener('scroll', this.onScroll);
    this.element.remove();
  }
}
