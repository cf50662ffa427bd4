// A PDF page's text content as the library gives it, asked for once for the text layer,
// find and copying together: the latest few pages' content (or the request under way) is
// kept, so that a search reads the page just drawn without asking the worker again, and a
// page drawn after a search found something on it lays its text layer from the same reply.
// The worker hands the text over as drawn; its compatibility forms (ligatures such as "ﬁ")
// are unfolded here, on the page, where the work overlaps the worker reading the next page.
import { pageProxy } from './document.js';
import { loadedPdfJs } from './loader.js';
import { drawingEnded, drawingStarted } from './page-sizes.js';

const PAGES_KEPT = 16;

/** The text content of page `index` (0-based): a promise shared by everyone who asks meanwhile. */
export function pageTextContent(doc, index) {
  const kept = (doc.textContents ||= new Map());
  let content = kept.get(index);
  if (content) {
    kept.delete(index);
    kept.set(index, content);
    return content;
  }
  // The background reading of page sizes waits while text is read, as it does while a page
  // is drawn: a search reading every page's text learns their sizes on its way.
  drawingStarted(doc);
  content = pageProxy(doc, index)
    .then(readTextContent);
  content.then(() => drawingEnded(doc), () => drawingEnded(doc));
  kept.set(index, content);
  // a failed reading is asked again next time
  content.catch(() => { if (kept.get(index) === content) kept.delete(index); });
  while (kept.size > PAGES_KEPT) kept.delete(kept.keys().next().value);
  return content;
}

/** A page's text content read through its handle, its compatibility forms unfolded. */
export async function readTextContent(proxy) {
  return unfolded(await proxy.getTextContent({ disableNormalization: true }));
}

/** The content with its items' compatibility forms unfolded, as the library would have done. */
function unfolded(content) {
  const normalize = loadedPdfJs()?.normalizeUnicode;
  if (typeof normalize !== 'function') return content;
  const items = content.items;
  for (let k = 0; k < items.length; k++) {
    const str = items[k].str;
    if (typeof str !== 'string' || !str) continue;
    const plain = normalize(str);
    if (plain !== str) items[k] = { ...items[k], str: plain };
  }
  return content;
}
