// The shell's global state: what is not a document's. Each document's view lives in its
// viewer (viewer/viewer.js); tabs hold viewers.

export const state = {
  recent: [],
  tabs: [],
  activeTabId: null,
  _tabSeq: 0,
  theme: 'system',
  _sysDark: true,
  railOn: true,
  /** Where each recently read document was left: [{ path, page, zoom, mode }], newest first (places.js). */
  places: [],
  /** The spread choice: saved, and taken by new tabs. */
  spread: false,
  /** The page to jump to once the document being opened is shown (the `page` query parameter). */
  _jumpTo: null,
};
