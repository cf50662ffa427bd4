// Find in one viewer: the search of its document, its highlights on drawn pages, and the
// current match brought into view.
//
// Integration surface (one session per tab / viewer):
//   const session = createFindSession(view);
//   view = {
//     pageCount,
//     pageText(index, { signal }) → Promise<PageText>,
//     textReader() → { pageText, close() }, or null: reads pages for a search (optional),
//     currentPage() → index,
//     drawnPage(index) → the element of a drawn page (highlights go in it), or null,
//     pageSize(index) → { w, h } mm, unturned;  rotation(index) → 0 | 90 | 180 | 270,
//     reveal(index, rect) → scrolls rectangle { x, y, w, h } (mm, page frame) of the page into view,
//   }
//   session.find(query, { caseSensitive }), session.next(), session.prev(), session.clear()
//   session.pageDrawn(index)  after the viewer drew (or redrew) a page
//   session.state(), session.on(listener), session.destroy()  (see find/controller.js)
//   session.asked() → { query, caseSensitive }: the last query, kept after clear()
import { createFindController } from './controller.js';
import { clearHighlights, paintHighlights } from './highlights.js';

export function createFindSession(view) {
  const finder = createFindController({
    pageCount: view.pageCount,
    pageText: (index, options) => view.pageText(index, options),
    textReader: view.textReader ? () => view.textReader() : null,
    startPage: () => view.currentPage(),
  });
  const painted = new Set();
  const tokens = new Map();
  let shown = null; // the current match last painted: { page, index }
  let asked = { query: '', caseSensitive: false }; // what the user asked last, kept while the bar is closed

  async function paint(page) {
    const token = (tokens.get(page) || 0) + 1;
    tokens.set(page, token);
    const el = view.drawnPage(page);
    if (!el) return;
    const matches = finder.matchesOn(page);
    if (!matches.length) {
      if (painted.delete(page)) clearHighlights(el);
      return;
    }
    const rects = await finder.rectsOn(page).catch(() => []);
    const now = view.drawnPage(page);
    if (tokens.get(page) !== token || !now) return;
    const current = finder.state().current;
    paintHighlights(now, rects, view.pageSize(page), view.rotation(page), current?.page === page ? current.index : -1);
    painted.add(page);
  }

  async function revealCurrent() {
    const current = finder.state().current;
    const previous = shown;
    shown = current && { page: current.page, index: current.index };
    if (previous && previous.page !== current?.page) paint(previous.page);
    if (!current) return;
    paint(current.page);
    const rects = (await finder.rectsOn(current.page).catch(() => []))[current.index];
    if (!rects?.length || finder.state().current?.page !== current.page) return;
    const x = Math.min(...rects.map((r) => r.x));
    const y = Math.min(...rects.map((r) => r.y));
    const right = Math.max(...rects.map((r) => r.x + r.w));
    const bottom = Math.max(...rects.map((r) => r.y + r.h));
    view.reveal(current.page, { x, y, w: right - x, h: bottom - y });
  }

  finder.on((event) => {
    if (event.kind === 'progress') for (const page of event.pages) paint(page);
    else if (event.kind === 'current') revealCurrent();
  });

  function clearAll() {
    for (const page of painted) clearHighlights(view.drawnPage(page));
    painted.clear();
    shown = null;
  }

  return {
    find(query, options = {}) {
      asked = { query: String(query ?? ''), caseSensitive: Boolean(options.caseSensitive) };
      clearAll();
      finder.search(query, options);
    },
    next: () => finder.next(),
    prev: () => finder.prev(),
    clear() {
      finder.search('');
      clearAll();
    },
    pageDrawn(page) {
      painted.delete(page);
      if (finder.matchesOn(page).length) paint(page);
    },
    state: () => finder.state(),
    asked: () => asked,
    on: (listener) => finder.on(listener),
    destroy() {
      clearAll();
      finder.destroy();
    },
  };
}
