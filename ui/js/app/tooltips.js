// Quick hover tooltips for the toolbar's icon buttons (the native title tip is slow to show),
// and `__lumvo_tip` for diagnosis.
import { $, el } from './dom.js';

const SHOW_DELAY_MS = 620;
const GAP = 8;
const EDGE = 8;

const tip = { box: null, el: null, timer: null };

export function hideTip() {
  clearTimeout(tip.timer);
  tip.timer = null;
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

function showTip(target) {
  tip.timer = null;
  const text = (target.getAttribute('title') || '').trim();
  if (!text) return;
  tip.el = target;
  placeTip(target, text);
}

function bindTarget(target) {
  if (target.dataset.tipBound) return;
  target.dataset.tipBound = '1';
  target.addEventListener('pointerenter', () => {
    if (!(target.getAttribute('title') || '').trim() || target.disabled) return;
    clearTimeout(tip.timer);
    tip.timer = setTimeout(() => showTip(target), SHOW_DELAY_MS);
  });
  target.addEventListener('pointerleave', hideTip);
  target.addEventListener('pointerdown', hideTip);
}

export function initTooltips() {
  if (!tip.box) {
    tip.box = el('div', { class: 'tip', role: 'tooltip' });
    document.body.append(tip.box);
  }
  $('bar')?.querySelectorAll('button.icon[title]').forEach(bindTarget);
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
