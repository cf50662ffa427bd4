// Presenting a document (F5 or F11): the page alone on black, fitted to the screen, one page
// at a time, in full screen where the platform allows it. → ↓ PageDown Space and a click go
// on, ← ↑ PageUp Backspace and a right click go back, Home and End to the ends; Esc (or
// F5 / F11 again) leaves, and the viewer is left at the page last shown. The neighbouring
// pages are drawn ahead, so that a turn shows its page at once.
import { el } from './dom.js';
import { activeViewer } from './viewers.js';
import { isAbort, throwIfAborted } from '../engine/interface.js';
import { turned } from './viewer/geometry.js';

const NEXT = new Set(['ArrowRight', 'ArrowDown', 'PageDown', ' ', 'Enter']);
const PREVIOUS = new Set(['ArrowLeft', 'ArrowUp', 'PageUp', 'Backspace']);
const LEAVE = new Set(['Escape', 'F5', 'F11']);
/** Pages drawn ahead on each side of the one shown. */
const AHEAD = 1;

let show = null;

// WebKit before the unprefixed API names it with its prefix.
const fullscreenElement = () => document.fullscreenElement ?? document.webkitFullscreenElement ?? null;
const FULLSCREEN_CHANGES = ['fullscreenchange', 'webkitfullscreenchange'];

function enterFullscreen(element) {
  const request = element.requestFullscreen ?? element.webkitRequestFullscreen;
  if (!request) return Promise.reject(new Error('此环境不支持全屏'));
  return Promise.resolve(request.call(element, { navigationUI: 'hide' }));
}

function exitFullscreen() {
  const exit = document.exitFullscreen ?? document.webkitExitFullscreen;
  Promise.resolve(exit?.call(document)).catch(() => {});
}

export function isPresenting() {
  return !!show;
}

/** The drawing of page i fitted into the screen, in a box of its size (its own, not an estimate). */
async function slide(viewer, i, signal) {
  const engine = viewer.engine;
  const size = engine.pageSizeKnown ? await engine.pageSizeKnown(i) : engine.pageSize(i);
  throwIfAborted(signal);
  const { w, h } = turned(size, viewer.pageRotation(i));
  const room = { width: window.innerWidth, height: window.innerHeight };
  const scale = Math.min(room.width / w, room.height / h);
  const node = await engine.render(i, {
    purpose: 'screen',
    scale,
    rotation: viewer.pageRotation(i),
    pixelRatio: window.devicePixelRatio || 1,
    signal,
  });
  return el('div', { class: 'present-page', data: { index: i }, style: { width: `${w * scale}px`, height: `${h * scale}px` } }, [node]);
}

class Show {
  constructor(viewer) {
    this.viewer = viewer;
    this.index = viewer.current;
    this.drawn = new Map(); // index → promise of its slide
    this.controller = new AbortController();
    this.element = el('div', { id: 'present', tabindex: '-1', role: 'dialog', 'aria-label': '演示' });
    this.onKey = (e) => this.key(e);
    this.onResize = () => this.redraw();
    this.onFullscreen = () => {
      if (fullscreenElement() === this.element) this.fullscreen = true;
      else if (this.fullscreen) leavePresentation();
    };
    this.element.addEventListener('click', () => this.go(this.index + 1));
    this.element.addEventListener('contextmenu', (e) => { e.preventDefault(); this.go(this.index - 1); });
  }

  start() {
    document.body.append(this.element);
    window.addEventListener('keydown', this.onKey, true);
    window.addEventListener('resize', this.onResize);
    for (const type of FULLSCREEN_CHANGES) document.addEventListener(type, this.onFullscreen);
    this.element.focus();
    this.showPage();
    // without full screen (refused, or not answered) the black cover fills the window; with it,
    // the window's new size draws the page again
    enterFullscreen(this.element).then(() => { this.fullscreen = true; }, () => {});
  }

  key(e) {
    const moves = { Home: () => this.go(0), End: () => this.go(this.viewer.pageCount - 1) };
    if (NEXT.has(e.key)) moves[e.key] = () => this.go(this.index + 1);
    if (PREVIOUS.has(e.key)) moves[e.key] = () => this.go(this.index - 1);
    if (LEAVE.has(e.key)) moves[e.key] = leavePresentation;
    e.stopImmediatePropagation();
    if (!moves[e.key]) return;
    e.preventDefault();
    moves[e.key]();
  }

  go(i) {
    const index = Math.max(0, Math.min(this.viewer.pageCount - 1, i));
    if (index === this.index) return;
    this.index = index;
    this.showPage();
  }

  drawing(i) {
    if (!this.drawn.has(i)) {
      const made = slide(this.viewer, i, this.controller.signal);
      made.catch(() => { if (this.drawn.get(i) === made) this.drawn.delete(i); });
      this.drawn.set(i, made);
    }
    return this.drawn.get(i);
  }

  async showPage() {
    const i = this.index;
    for (const k of this.drawn.keys()) if (Math.abs(k - i) > AHEAD) this.drawn.delete(k);
    try {
      const page = await this.drawing(i);
      if (this.index !== i || !this.element.isConnected) return;
      this.element.replaceChildren(page);
      this.element.dataset.index = String(i);
    } catch (err) {
      if (!isAbort(err)) this.element.replaceChildren(el('div', { class: 'present-error', text: `第 ${i + 1} 页无法显示` }));
      return;
    }
    for (let k = 1; k <= AHEAD; k++) {
      if (i + k < this.viewer.pageCount) this.drawing(i + k).catch(() => {});
      if (i - k >= 0) this.drawing(i - k).catch(() => {});
    }
  }

  /** The screen's size changed (full screen entered or left): every slide is drawn again. */
  redraw() {
    this.controller.abort();
    this.controller = new AbortController();
    this.drawn.clear();
    this.showPage();
  }

  stop() {
    this.controller.abort();
    window.removeEventListener('keydown', this.onKey, true);
    window.removeEventListener('resize', this.onResize);
    for (const type of FULLSCREEN_CHANGES) document.removeEventListener(type, this.onFullscreen);
    if (fullscreenElement() === this.element) exitFullscreen();
    this.element.remove();
    this.viewer.goPage(this.index, { smooth: false });
  }
}

/** Presents the active document from its current page. */
export function startPresentation() {
  const viewer = activeViewer();
  if (show || !viewer?.engine) return;
  show = new Show(viewer);
  show.start();
}

export function leavePresentation() {
  const leaving = show;
  show = null;
  leaving?.stop();
}

export function togglePresentation() {
  if (show) leavePresentation();
  else startPresentation();
}
