// The find bar at the top right of the page area: the query field, previous and next,
// "{i} / {n}" or "无匹配", how far the search has gone, 区分大小写, and the close mark;
// below it, the pages searched only in part (their text cut by the engine's budgets).
// Enter / Shift+Enter in the field go to the next / previous match; the window's keys
// (Ctrl+F, F3 / Shift+F3, Esc) are rows of the action table (find-wiring.js). Each tab
// keeps its own query: the bar shows the session of the active tab.
//
//   const bar = initFindBar({ host, session: () => the active tab's find session or null });
//     host: the element the bar docks in (the scrolling page area; it stays at its top right)
//   bar.open(), bar.close(), bar.step(±1), bar.isOpen(), bar.hasFocus(),
//   bar.refresh()  (after another tab became active)
const BAR_HTML = `
  <input id="findInput" type="text" placeholder="查找" aria-label="查找" spellcheck="false" autocomplete="off">
  <span id="findCount" class="find-count" aria-live="polite"></span>
  <button id="findPrev" class="btn icon" type="button" title="上一个（Shift+Enter）"><svg viewBox="0 0 24 24" aria-hidden="true"><path d="M6 14.5l6-6 6 6"/></svg></button>
  <button id="findNext" class="btn icon" type="button" title="下一个（Enter）"><svg viewBox="0 0 24 24" aria-hidden="true"><path d="M6 9.5l6 6 6-6"/></svg></button>
  <label class="find-case" title="区分大小写"><input id="findCase" type="checkbox"><span>区分大小写</span></label>
  <button id="findClose" class="btn icon" type="button" title="关闭（Esc）"><svg viewBox="0 0 24 24" aria-hidden="true"><path d="M6 6l12 12M18 6L6 18"/></svg></button>
  <span class="find-progress" aria-hidden="true"><span id="findProgress"></span></span>`;

/** Notes shown below the bar at most; the rest are counted. */
const NOTES_SHOWN = 3;

/** The lines below the bar for a state's notes on pages searched in part. */
export function noteLines(notes = []) {
  if (notes.length <= NOTES_SHOWN) return notes;
  return [...notes.slice(0, NOTES_SHOWN), `另有 ${notes.length - NOTES_SHOWN} 页也只搜索了一部分`];
}

/** The count shown for a session's state. */
export function countText(state) {
  if (!state.query) return '';
  if (state.total === 0) return state.done ? '无匹配' : '';
  return `${state.current ? state.current.ordinal : 0} / ${state.total}`;
}

function buildBar(host) {
  const dock = document.createElement('div');
  dock.id = 'findDock';
  dock.className = 'find-dock';
  const bar = document.createElement('div');
  bar.id = 'findBar';
  bar.className = 'find-bar';
  bar.setAttribute('role', 'search');
  bar.hidden = true;
  bar.innerHTML = BAR_HTML;
  const notes = document.createElement('div');
  notes.id = 'findNotes';
  notes.className = 'find-notes';
  notes.setAttribute('role', 'status');
  notes.hidden = true;
  dock.append(bar, notes);
  host.prepend(dock);
  const pick = (id) => bar.querySelector(`#${id}`);
  return { bar, notes, input: pick('findInput'), count: pick('findCount'), prev: pick('findPrev'), next: pick('findNext'), caseBox: pick('findCase'), close: pick('findClose'), progress: pick('findProgress') };
}

export function initFindBar({ host, session }) {
  const ui = buildBar(host);
  let watched = null;
  let unwatch = null;

  function show() {
    const s = watched?.state();
    const state = s && ui.input.value ? s : { query: '', total: 0, done: true };
    ui.count.textContent = countText(state);
    ui.bar.classList.toggle('no-match', state.query !== '' && state.done && state.total === 0);
    const share = state.query && !state.done ? state.searched / Math.max(1, state.pageCount) : 0;
    ui.progress.style.transform = `scaleX(${share.toFixed(3)})`;
    ui.bar.classList.toggle('searching', Boolean(state.query) && !state.done);
    showNotes(isOpen() && state.query ? noteLines(state.notes) : []);
  }

  function showNotes(lines) {
    if (ui.notes.textContent === lines.join('')) return;
    ui.notes.replaceChildren(...lines.map((line) => Object.assign(document.createElement('div'), { textContent: line })));
    ui.notes.hidden = !lines.length;
  }

  /** Follows the active tab's session and puts its query in the field. */
  function refresh() {
    const current = session();
    if (current !== watched) {
      unwatch?.();
      watched = current;
      unwatch = watched?.on(show) ?? null;
      const asked = watched?.asked() ?? { query: '', caseSensitive: false };
      ui.input.value = asked.query;
      ui.caseBox.checked = asked.caseSensitive;
      if (isOpen() && asked.query && watched.state().query !== asked.query) search();
    }
    show();
  }

  function search() {
    refresh();
    watched?.find(ui.input.value, { caseSensitive: ui.caseBox.checked });
    show();
  }

  const isOpen = () => !ui.bar.hidden;

  function open() {
    const wasOpen = isOpen();
    ui.bar.hidden = false;
    refresh();
    if (!wasOpen && ui.input.value && !watched?.state().query) search();
    ui.input.focus();
    ui.input.select();
  }

  function close() {
    if (!isOpen()) return;
    ui.bar.hidden = true;
    watched?.clear();
    show();
    if (ui.bar.contains(document.activeElement)) document.activeElement.blur();
  }

  function step(dir) {
    if (!isOpen()) open();
    refresh();
    if (!watched) return;
    if (watched.state().query !== ui.input.value || !ui.input.value) search();
    else if (dir > 0) watched.next();
    else watched.prev();
  }

  ui.input.addEventListener('input', search);
  ui.caseBox.addEventListener('change', search);
  ui.prev.addEventListener('click', () => step(-1));
  ui.next.addEventListener('click', () => step(1));
  ui.close.addEventListener('click', close);
  ui.input.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter' || e.isComposing) return;
    e.preventDefault();
    step(e.shiftKey ? -1 : 1);
  });
  const hasFocus = () => ui.bar.contains(document.activeElement);

  return { open, close, step, isOpen, hasFocus, refresh };
}
