// Find connected to the viewers: one find session per viewer (made on first use), a view
// of the viewer's pages for it, the find bar following the active viewer, highlights drawn
// again when a page is, and the rows of the action table for the bar's keys.
import { $ } from './dom.js';
import { bus } from './event-bus.js';
import { addActions } from './actions.js';
import { activeViewer } from './viewers.js';
import { createFindSession } from '../find/session.js';
import { initFindBar } from './find-bar.js';

const sessions = new Map(); // Viewer → find session

/** What a find session sees of a viewer's pages. */
function viewOf(viewer) {
  return {
    pageCount: viewer.pageCount,
    pageText: (index, options) => viewer.engine.pageText(index, options),
    textReader: viewer.engine.textReader ? () => viewer.engine.textReader() : null,
    currentPage: () => viewer.current,
    drawnPage: (index) => {
      const view = viewer.pageViews.get(index);
      return view?.drawn ? view.element : null;
    },
    pageSize: (index) => viewer.pageSize(index),
    rotation: (index) => viewer.pageRotation(index),
    reveal: (index, rect) => { if (viewer.active) viewer.scrollToRect(index, rect); },
  };
}

const searchable = (viewer) => !!viewer?.engine?.capabilities?.pageText;

/** A session whose search holds back the viewer's drawings off screen while it reads the pages' text. */
function sessionFor(viewer) {
  const session = createFindSession(viewOf(viewer));
  session.on(() => {
    const { query, done } = session.state();
    viewer.queue.holdBackground(Boolean(query) && !done);
  });
  return session;
}

/** The find session of the active viewer, made on first use; null without a searchable document. */
export function activeFindSession() {
  const viewer = activeViewer();
  if (!searchable(viewer)) return null;
  if (!sessions.has(viewer)) sessions.set(viewer, sessionFor(viewer));
  return sessions.get(viewer);
}

/** Esc belongs to an open dialog (the settings) unless the focus is in the bar. */
const escapeCloses = (bar) => bar.isOpen() && (bar.hasFocus() || !document.querySelector('[role="dialog"].on'));

function registerFindActions(bar) {
  const enabled = () => searchable(activeViewer());
  addActions({
    find: { label: '查找', run: () => bar.open(), enabled, keys: ['Ctrl+F'], inTextField: true },
    findNext: { label: '查找下一个', run: () => bar.step(1), enabled, keys: [(e, k) => k === 'f3' && !e.shiftKey], prevent: true, inTextField: true },
    findPrev: { label: '查找上一个', run: () => bar.step(-1), enabled, keys: [(e, k) => k === 'f3' && e.shiftKey], prevent: true, inTextField: true },
    closeFind: { label: '关闭查找', run: () => bar.close(), enabled: () => escapeCloses(bar), keys: ['Escape'] },
  });
}

export function initFind() {
  const bar = initFindBar({ host: $('stage'), session: activeFindSession });
  registerFindActions(bar);
  bus.on('pagerendered', ({ viewer, index }) => sessions.get(viewer)?.pageDrawn(index));
  bus.on('viewerchanged', () => bar.refresh());
  bus.on('documentloaded', () => bar.refresh());
  bus.on('viewerclosing', ({ viewer }) => {
    sessions.get(viewer)?.destroy();
    sessions.delete(viewer);
  });
  return bar;
}
