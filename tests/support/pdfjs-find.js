// Page-side helper (imported in the browser): PDF.js's own find controller from
// pdfjs-dist/web/pdf_viewer over a document of ours, for comparing counts and speed.
//   const { pdfjsFind } = await import('/tests/support/pdfjs-find.js');
//   const r = await pdfjsFind(doc.pdf, 'query', { caseSensitive })  → { total, firstMs, totalMs }

function loadViewerScript() {
  if (globalThis.pdfjsViewer) return Promise.resolve(globalThis.pdfjsViewer);
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = '/node_modules/pdfjs-dist/web/pdf_viewer.js';
    script.onload = () => resolve(globalThis.pdfjsViewer);
    script.onerror = () => reject(new Error('pdf_viewer.js not found'));
    document.head.append(script);
  });
}

/** Runs one search to the end: the total, the time of the first match and of the full count. */
export async function pdfjsFind(pdfDocument, query, { caseSensitive = false } = {}) {
  const viewer = await loadViewerScript();
  const eventBus = new viewer.EventBus();
  const linkService = { pagesCount: pdfDocument.numPages, page: 1 };
  const finder = new viewer.PDFFindController({ linkService, eventBus, updateMatchesCountOnProgress: false });
  finder.setDocument(pdfDocument);
  const t0 = performance.now();
  let firstMs = null;
  const done = new Promise((resolve) => {
    eventBus.on('updatefindcontrolstate', ({ state }) => {
      if (firstMs === null && state === 0) firstMs = performance.now() - t0; // FindState.FOUND
      if (state === 1) resolve({ total: 0, totalMs: performance.now() - t0 }); // NOT_FOUND
    });
    eventBus.on('updatefindmatchescount', ({ matchesCount }) => resolve({ total: matchesCount.total, totalMs: performance.now() - t0 }));
  });
  eventBus.dispatch('find', {
    source: null, type: 'again', query, caseSensitive, entireWord: false, highlightAll: true, findPrevious: false, matchDiacritics: false,
  });
  const r = await done;
  finder.setDocument(null);
  return { ...r, firstMs };
}
