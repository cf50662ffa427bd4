// A page's text with the position of every character, for find, selection and copying.

/** The page's text runs (see `PageText` in engine/interface.js). */
export async function ofdPageText(doc, index, { signal } = {}) {
  void doc; void index; void signal;
  return { runs: [] };
}
