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

/**
 * Runs one search to the end: the total, the time of the first match found and of the full
 * count. The controller reports its states as it goes (updateMatchesCountOnProgress); the
 * search is over when the text of every page has been read and matched.
 */
export async function pdfjsFind(pdfDocument, query, { caseSensitive = false } = {}) {
  const viewer = await loadViewerScript();
  const eventBus = new viewer.EventBus();
  const linkService = { pagesCount: pdfDocument.numPages, page: 1 };
  const finder = new viewer.PDFFindController({ linkService, eventBus, updateMatchesCountOnProgress: true });
  finder.setDocument(pdfDocument);
  const t0 = performance.now();
  let firstMs = null;
  eventBus.on('updatefindcontrolstate', ({ state }) => {
    if (firstMs === null && (state === 0 || state === 2)) firstMs = performance.now() - t0; // FOUND, WRAPPED
  });
  eventBus.dispatch('find', {
    source: null, type: 'again', query, caseSensitive, entireWord: false, highlightAll: true, findPrevious: false, matchDiacritics: false,
  });
  // The text promises are made once the first page is known; every page then matches in their callbacks.
  while (finder._extractTextPromises.length < pdfDocument.numPages) await new Promise((r) => setTimeout(r, 1));
  await Promise.all(finder._extractTextPromises);
  await new Promise((r) => setTimeout(r, 0));
  const totalMs = performance.now() - t0;
  const total = finder._matchesCountTotal;
  finder.setDocument(null);
  return { total, firstMs, totalMs };
}
