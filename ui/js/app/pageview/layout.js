// Page placeholders: building them, sizing them at the current zoom, and fitting text layers.
import { state } from '../state.js';
import { $, el } from '../dom.js';
import { mm2px } from '../engines.js';
import { computeLayout, effectiveSizes } from './geometry.js';

export function buildPagePlaceholders() {
  const pages = $('pages');
  pages.replaceChildren();
  const n = state.doc?.pages.length ?? 0;
  state.pageEls = [];
  for (let i = 0; i < n; i++) {
    const ph = el('div', { class: `page kind-${state.kind}`, data: { index: i } });
    state.pageEls.push(ph);
    pages.append(ph);
  }
}

export function layout() {
  if (!state.doc) return;
  const { dims, tops } = computeLayout(effectiveSizes(), { zoom: state.zoom, spread: state.spread, mm2px: mm2px() });
  state.pageEls.forEach((ph, i) => {
    ph.style.width = `${dims[i].w.toFixed(2)}px`;
    ph.style.height = `${dims[i].h.toFixed(2)}px`;
  });
  state.pageTops = tops;
  fitAllTextLayers();
}

/** Scales a text layer laid out at its own width to the placeholder's current width. */
export function fitTextLayer(layer, ph) {
  const w = parseFloat(layer.style.width) || 0;
  if (!w) return;
  const scale = (parseFloat(ph.style.width) || ph.clientWidth) / w;
  layer.style.transformOrigin = '0 0';
  layer.style.transform = `scale(${scale.toFixed(4)})`;
}

export function fitAllTextLayers() {
  for (const ph of state.pageEls) {
    const layer = ph.querySelector('.textLayer');
    if (layer) fitTextLayer(layer, ph);
  }
}
