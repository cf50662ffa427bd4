// Quick hover tooltips (the native title tip is slow to show), and `__lumvo_tip` for diagnosis.
// The page is the only one to show hover texts: a `title` attribute is moved into `data-tip`
// as soon as it appears, since WebKitGTK would show it in a GTK tooltip of its own, over ours.
import { el } from './dom.js';

const SHOW_DELAY_MS = 620;
const GAP = 8;
const EDGE = 8;

const tip = { box: null, el: null, pending: null, timer: null };

export function hideTip() {
  clearTimeout(tip.timer);
  tip.timer = null;
  tip.pending = null;
  tip.el = null;
  tip.box?.classList.remove('on');
}

/** Places the box below the element (above when it would leave the window) and shows it. */
function placeTip(target, text) {
  const box = tip.box;
  box.textContent = text;
  box.style.visibility = 'hidden';
  box.style.left = '0px';
  box.style.top = '0px';
  const r = target.getBoundingClientRect();
  const w = box.offsetWidth;
  const h = box.offsetHeight;
  let x = r.left + r.width / 2 - w / 2;
  x = Math.max(EDGE, Math.min(x, window.innerWidth - w - EDGE));
  let y = r.bottom + GAP;
  if (y + h > window.innerHeight - EDGE) y = r.top - h - GAP;
  box.style.left = `${Math.round(x)}px`;
  box.style.top = `${Math.round(y)}px`;
  box.style.visibility = '';
  box.classList.add('on');
}

const tipText = (target) => (target.dataset.tip || '').trim();

function showTip(target) {
  tip.timer = null;
  tip.pending = null;
  const text = tipText(target);
  if (!text || !target.isConnected) return;
  tip.el = target;
  placeTip(target, text);
}

/** The pointer came over an element: the innermost one with a hover text gets the tooltip. */
function onPointerOver(e) {
  const target = e.target.closest?.('[data-tip]');
  if (target === tip.el || target === tip.pending) return;
  hideTip();
  if (!target || !tipText(target) || target.disabled) return;
  tip.pending = target;
  tip.timer = setTimeout(() => showTip(target), SHOW_DELAY_MS);
}

function onPointerOut(e) {
  const owner = tip.el || tip.pending;
  if (owner && !owner.contains(e.relatedTarget)) hideTip();
}

/** Moves `title` into `data-tip` on the node and everything below it. */
export function adoptTitles(root) {
  const nodes = root.querySelectorAll ? [root, ...root.querySelectorAll('[title]')] : [];
  for (const node of nodes) {
    if (!node.hasAttribute?.('title')) continue;
    node.dataset.tip = node.getAttribute('title');
    node.removeAttribute('title');
  }
}

function watchTitles() {
  adoptTitles(document.body);
  new MutationObserver((records) => {
    for (const r of records) {
      if (r.type === 'attributes') adoptTitles(r.target);
      else r.addedNodes.forEach(adoptTitles);
    }
  }).observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ['title'] });
}

export function initTooltips() {
  if (!tip.box) {
    tip.box = el('div', { class: 'tip', role: 'tooltip' });
    document.body.append(tip.box);
  }
  watchTitles();
  document.addEventListener('pointerover', onPointerOver);
  document.addEventListener('pointerout', onPointerOut);
  document.addEventListener('pointerdown', hideTip, true);
  document.addEventListener('scroll', hideTip, true);
  window.addEventListener('resize', hideTip);
  window.addEventListener('blur', hideTip);
  window.addEventListener('keydown', hideTip);
  window.__lumvo_tip = {
    get el() { return tip.el; },
    get text() { return tip.box?.textContent || ''; },
    get on() { return !!tip.box?.classList.contains('on'); },
  };
}
