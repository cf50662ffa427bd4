// The search of one document: every page searched in the background, drawn or not,
// starting at the page in view and going round; a new query cancels the one before.
// Knows nothing of the DOM.
//
// Integration surface:
//   const finder = createFindController({ pageCount, pageText, textReader, startPage });
//     pageText(index, { signal }) → Promise<PageText>  (the engine's, engine/interface.js)
//     textReader() → { pageText, close() } (optional): reads pages for a search, opened when
//                    a search needs a page after its start page and closed when none is under way
//     startPage() → the page the search starts from (the current page)
//   finder.search(query, { caseSensitive })  starts (or clears, for an empty query)
//   finder.next() / finder.prev()             moves the current match (wraps round)
//   finder.state()   → { query, caseSensitive, total, searched, pageCount, done, current, notes }
//                      current: { page, index, ordinal (1-based over the document) } | null
//                      notes: for each searched page whose text the engine cut, what was searched
//   finder.matchesOn(page) → [{ start, end }];  finder.rectsOn(page) → Promise<rects[] per match>
//   finder.on(listener) → unsubscribe; listener({ kind: 'progress', pages } | { kind: 'current' })
//   finder.cancel(), finder.destroy()
import { isAbort } from '../engine/interface.js';
import { foldPageSearchText, foldPageText, foldQuery } from './normalize.js';
import { findMatches, matchRects } from './match.js';
import { yieldTurn } from './turns.js';
import { searchTexts } from './text-store.js';
import { searchNotes } from './cut-notes.js';

const PAGES_AT_ONCE = 4;
const TEXTS_KEPT = 12;
// The bar's count and progress are drawn again at most this often: every drawing of the
// window costs the page a frame that the search would rather have.
const PROGRESS_EVERY_MS = 150;

export function createFindController({
  pageCount, pageText, textReader = null, startPage = () => 0, pagesAtOnce = PAGES_AT_ONCE, store = searchTexts,
}) {
  const listeners = new Set();
  const keyPrefix = store.owner(); // the pages' folded texts, kept in the store for the next query
  const texts = new Map(); // index → PageText, the latest few
  const placed = new Map(); // `${caseSensitive}:${index}` → foldPageText, for the boxes of matches
  const cuts = new Map(); // index → the PageTextCut of a page read in part, kept with the folded texts
  let reader = null;
  let run = null;
  let current = null;

  const emit = (event) => { for (const fn of [...listeners]) fn(event); };

  function keepLatest(map, key, value) {
    map.delete(key);
    map.set(key, value);
    while (map.size > TEXTS_KEPT) map.delete(map.keys().next().value);
  }

  function closeReader() {
    reader?.close();
    reader = null;
  }

  async function textOf(index, signal, forSearch = false) {
    const kept = texts.get(index);
    if (kept) return kept;
    if (forSearch && textReader && !reader) reader = textReader();
    const text = await (forSearch && reader ? reader.pageText(index, { signal }) : pageText(index, { signal }));
    keepLatest(texts, index, text);
    if (text.cut) cuts.set(index, text.cut);
    return text;
  }

  /** The folded text of a page that a search matches in; `throughReader` for a page not its first. */
  async function searchText(index, caseSensitive, r, throughReader) {
    const key = `${keyPrefix}${caseSensitive ? 1 : 0}:${index}`;
    const kept = store.get(key, r);
    if (kept !== null) return kept;
    const folded = foldPageSearchText((await textOf(index, r.abort.signal, throughReader)).runs, caseSensitive);
    store.put(key, folded, r);
    return folded.text;
  }

  /** The page folded with where each character came from, for the boxes of its matches. */
  async function placedText(index, caseSensitive) {
    const key = `${caseSensitive}:${index}`;
    let folded = placed.get(key);
    if (!folded) folded = foldPageText((await textOf(index)).runs, caseSensitive);
    keepLatest(placed, key, folded);
    return folded;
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

  async function searchPage(r, page, alone = false) {
    let matches = [];
    try {
      matches = findMatches(await searchText(page, r.caseSensitive, r, !alone), r.query);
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
      // The page in view goes first, alone, so that its matches show at once; a reader for
      // the others starts after it, not to slow it down.
      if (pageCount) await searchPage(r, r.order[r.next++], true);
      await Promise.all(Array.from({ length: Math.min(pagesAtOnce, pageCount) }, () => worker(r)));
      if (r !== run) return;
      r.done = true;
      closeReader();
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
      closeReader();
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
      notes: run ? searchNotes(cuts, (page) => run.matches[page] !== undefined) : [],
    }),
    matchesOn: (page) => run?.matches[page] ?? [],
    async rectsOn(page) {
      const r = run;
      const matches = r?.matches[page];
      if (!matches?.length) return [];
      const text = await textOf(page);
      const f = await placedText(page, r.caseSensitive);
      return matches.map((m) => matchRects(text, f, m));
    },
    on(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    destroy() {
      cancel();
      closeReader();
      listeners.clear();
      store.forget(keyPrefix);
      texts.clear();
      placed.clear();
      cuts.clear();
    },
  };
}
