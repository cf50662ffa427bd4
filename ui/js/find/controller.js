// The search of one document: every page searched in the background, drawn or not,
// starting at the page in view and going round; a new query cancels the one before.
// Knows nothing of the DOM.
//
// Integration surface:
//   const finder = createFindController({ pageCount, pageText, startPage });
//     pageText(index, { signal }) → Promise<PageText>  (the engine's, engine/interface.js)
//     startPage() → the page the search starts from (the current page)
//   finder.search(query, { caseSensitive })  starts (or clears, for an empty query)
//   finder.next() / finder.prev()             moves the current match (wraps round)
//   finder.state()   → { query, caseSensitive, total, searched, pageCount, done, current }
//                      current: { page, index, ordinal (1-based over the document) } | null
//   finder.matchesOn(page) → [{ start, end }];  finder.rectsOn(page) → Promise<rects[] per match>
//   finder.on(listener) → unsubscribe; listener({ kind: 'progress', pages } | { kind: 'current' })
//   finder.cancel(), finder.destroy()
import { isAbort } from '../engine/interface.js';
import { foldPageText, foldQuery } from './normalize.js';
import { findMatches, matchRects } from './match.js';
import { yieldTurn } from './turns.js';

const PAGES_AT_ONCE = 4;
const TEXTS_KEPT = 12;
// The bar's count and progress are drawn again at most this often: every drawing of the
// window costs the page a frame that the search would rather have.
const PROGRESS_EVERY_MS = 150;

export function createFindController({ pageCount, pageText, startPage = () => 0, pagesAtOnce = PAGES_AT_ONCE }) {
  const listeners = new Set();
  const folded = new Map(); // caseSensitive → folded page texts by index
  const texts = new Map(); // index → PageText, the latest few
  let run = null;
  let current = null;

  const emit = (event) => { for (const fn of [...listeners]) fn(event); };

  function keepText(index, text) {
    texts.delete(index);
    texts.set(index, text);
    while (texts.size > TEXTS_KEPT) texts.delete(texts.keys().next().value);
  }

  async function textOf(index, signal) {
    const kept = texts.get(index);
    if (kept) return kept;
    const text = await pageText(index, { signal });
    keepText(index, text);
    return text;
  }

  async function foldedPage(index, caseSensitive, signal) {
    if (!folded.has(caseSensitive)) folded.set(caseSensitive, new Array(pageCount));
    const cache = folded.get(caseSensitive);
    if (!cache[index]) cache[index] = foldPageText((await textOf(index, signal)).runs, caseSensitive);
    return cache[index];
  }

  /** Advances the run's frontier: the first match met from the start page becomes current. */
  function advanceFrontier(r) {
    while (r.front < pageCount && r.matches[r.order[r.front]] !== undefined) {
      const page = r.order[r.front++];
      if (!current && r.matches[page].length) {
        current = { page, index: 0 };
        emit({ kind: 'current' });
      }
    }
  }

  function flushProgress(r, force = false) {
    const now = performance.now();
    if (!force && now - r.lastEmit < PROGRESS_EVERY_MS) return;
    r.lastEmit = now;
    const pages = r.fresh.splice(0);
    emit({ kind: 'progress', pages });
  }

  async function searchPage(r, page) {
    let matches = [];
    try {
      const f = await foldedPage(page, r.caseSensitive, r.abort.signal);
      matches = findMatches(f.text, r.query);
    } catch (err) {
      if (isAbort(err) || r.abort.signal.aborted) throw err;
      console.warn('页面文字读取失败', page + 1, String(err?.message ?? err));
    }
    if (r !== run) return;
    r.matches[page] = matches;
    r.total += matches.length;
    r.searched += 1;
    r.fresh.push(page);
    advanceFrontier(r);
    flushProgress(r);
  }

  async function worker(r) {
    while (r.next < pageCount && r === run) {
      await searchPage(r, r.order[r.next++]);
      await yieldTurn();
    }
  }

  async function start(r) {
    try {
      // The page in view goes first, alone, so that its matches show at once.
      if (pageCount) await searchPage(r, r.order[r.next++]);
      await Promise.all(Array.from({ length: Math.min(pagesAtOnce, pageCount) }, () => worker(r)));
      if (r !== run) return;
      r.done = true;
      flushProgress(r, true);
    } catch (err) {
      if (!isAbort(err)) console.warn('查找失败', String(err?.message ?? err));
    }
  }

  function cancel() {
    run?.abort.abort();
    run = null;
  }

  function search(query, { caseSensitive = false } = {}) {
    cancel();
    current = null;
    const q = foldQuery(query, caseSensitive);
    if (!q) {
      emit({ kind: 'current' });
      emit({ kind: 'progress', pages: [] });
      return;
    }
    const first = Math.min(Math.max(0, startPage() | 0), Math.max(0, pageCount - 1));
    run = {
      query: q, raw: String(query), caseSensitive, abort: new AbortController(),
      order: Array.from({ length: pageCount }, (_, k) => (first + k) % pageCount),
      matches: new Array(pageCount), total: 0, searched: 0, next: 0, front: 0,
      fresh: [], lastEmit: 0, done: pageCount === 0,
    };
    emit({ kind: 'current' });
    emit({ kind: 'progress', pages: [] });
    start(run);
  }

  function ordinal() {
    if (!current || !run) return 0;
    let before = 0;
    for (let p = 0; p < current.page; p++) before += run.matches[p]?.length ?? 0;
    return before + current.index + 1;
  }

  /** The next page after `page` in direction `dir` (wrapping) that has a match, or -1. */
  function pageWithMatch(page, dir) {
    for (let k = 1; k <= pageCount; k++) {
      const p = (((page + dir * k) % pageCount) + pageCount) % pageCount;
      if (run.matches[p]?.length) return p;
    }
    return -1;
  }

  function step(dir) {
    if (!run || !run.total) return;
    if (!current) {
      const p = run.matches[run.order[0]]?.length ? run.order[0] : pageWithMatch(run.order[0], 1);
      current = { page: p, index: dir > 0 ? 0 : run.matches[p].length - 1 };
    } else {
      const index = current.index + dir;
      if (index >= 0 && index < run.matches[current.page].length) {
        current = { page: current.page, index };
      } else {
        const p = pageWithMatch(current.page, dir);
        current = { page: p, index: dir > 0 ? 0 : run.matches[p].length - 1 };
      }
    }
    emit({ kind: 'current' });
  }

  return {
    search,
    next: () => step(1),
    prev: () => step(-1),
    cancel,
    state: () => ({
      query: run?.raw ?? '',
      caseSensitive: run?.caseSensitive ?? false,
      total: run?.total ?? 0,
      searched: run?.searched ?? 0,
      pageCount,
      done: run ? run.done : true,
      current: current ? { ...current, ordinal: ordinal() } : null,
    }),
    matchesOn: (page) => run?.matches[page] ?? [],
    async rectsOn(page) {
      const r = run;
      const matches = r?.matches[page];
      if (!matches?.length) return [];
      const text = await textOf(page);
      const f = await foldedPage(page, r.caseSensitive);
      return matches.map((m) => matchRects(text, f, m));
    },
    on(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    destroy() {
      cancel();
      listeners.clear();
      folded.clear();
      texts.clear();
    },
  };
}
