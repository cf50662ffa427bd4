// What an engine says must be known before its document's pages are trusted (a package
// that may show other content than its signatures cover), in a bar held over the pages.
import { el } from './dom.js';

/** Pins the engine's warnings, if any, over the viewer's pages. */
export function showTrustWarnings(viewer) {
  const texts = viewer.engine?.warnings?.() ?? [];
  if (!texts.length) return;
  viewer.pinOverPages(el('div', { class: 'trust-bar', role: 'alert' }, texts.map((text) => el('div', { class: 'trust-warning', text }))));
}
