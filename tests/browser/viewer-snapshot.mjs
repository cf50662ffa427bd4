// What the viewer's browser tests read of the shell, in the page: the global state joined
// with the active viewer's view of its document, live (getters), under the names the tests use.

/** Source of an async page function → {state, viewer, s}, `s` being the joined record. */
export const SNAPSHOT = `async () => {
  const { state } = await import('/ui/js/app/state.js');
  const { activeViewer } = await import('/ui/js/app/viewers.js');
  const v = () => activeViewer();
  const stats = () => (v() ? v().stats() : { drawn: [], running: [] });
  const pageEls = new Proxy([], { get: (t, k) => (/^\\d+$/.test(String(k)) && v() ? v().pageView(Number(k)).element : t[k]) });
  const s = Object.create(state, {
    doc: { get: () => v()?.engine ?? null },
    current: { get: () => v()?.current ?? 0 },
    zoom: { get: () => v()?.zoom ?? 1 },
    mode: { get: () => v()?.mode ?? 'fitWidth' },
    spread: { get: () => (v() ? v().spread : state.spread) },
    fileName: { get: () => v()?.name ?? '' },
    filePath: { get: () => v()?.path ?? '' },
    pageTops: { get: () => v()?.geo.tops ?? [] },
    pageEls: { get: () => pageEls },
    rendered: { get: () => new Set(stats().drawn) },
    rendering: { get: () => new Set(stats().running) },
    _zoomTimer: { get: () => v()?.zoomTimer ?? null },
  });
  return { state, viewer: v(), s };
}`;
