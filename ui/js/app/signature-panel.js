// The signature panel: a side panel listing every signature of the current OFD document
// with the host's checks, opened from the toolbar or by clicking a drawn seal.
import { activeViewer } from './viewers.js';
import { $, el } from './dom.js';
import { hasHost, invoke } from './bridge.js';
import { goPage, refit } from './pageview.js';
import { note, NO_HOST_NOTE } from './signature-view.js';
import { hostReportCards, unverifiedCards } from './signature-report.js';

let builtFor = null;

const currentEngine = () => activeViewer()?.engine || null;
let building = null;

export function isSignaturePanelOpen() {
  return !!$('signatures')?.classList.contains('on');
}

function setOpen(on) {
  $('signatures').classList.toggle('on', on);
  $('btnSignatures')?.classList.toggle('active', on);
  setTimeout(refit, 60);
}

export function toggleSignaturePanel() {
  const on = !isSignaturePanelOpen();
  setOpen(on);
  if (on) syncSignaturePanel();
}

/** Rebuilds the panel when it is open and shows another document than the current one. */
export function syncSignaturePanel() {
  if (isSignaturePanelOpen() && builtFor !== currentEngine()) buildSignaturePanel();
}

async function hostCards(path) {
  return hostReportCards(await invoke('verify_signatures', { path }), goPage);
}

async function localCards(engine, why) {
  const ofd = await import('../ofd.js');
  return unverifiedCards(await ofd.unverifiedReport(engine.doc), why, goPage);
}

async function cardsFor(doc, path) {
  if (!doc.capabilities?.signatures) return [note('签名检查只适用于 OFD 文档。')];
  if (hasHost() && path) return hostCards(path);
  return localCards(doc, hasHost() ? '这个文档没有文件路径，无法检查签名；这里只列出签章信息。' : NO_HOST_NOTE);
}

export function buildSignaturePanel() {
  const doc = currentEngine();
  const list = $('sigList');
  builtFor = doc;
  if (!doc) {
    list.replaceChildren(note('未打开文件。'));
    return Promise.resolve();
  }
  list.replaceChildren(note('正在检查签名…'));
  const run = (async () => {
    let cards;
    try {
      cards = await cardsFor(doc, activeViewer()?.path || '');
    } catch (err) {
      cards = [note(`无法检查签名：${err?.message ?? err}`, 'err')];
    }
    if (currentEngine() === doc) list.replaceChildren(...cards);
  })();
  building = run;
  return run;
}

/** Opens the panel on the signature whose description file is `file`. */
export async function showSignature(file) {
  if (!isSignaturePanelOpen()) setOpen(true);
  if (builtFor !== currentEngine()) buildSignaturePanel();
  await building;
  const target = [...$('sigList').querySelectorAll('.sig-card')].find((c) => c.dataset.file === file);
  for (const c of $('sigList').querySelectorAll('.sig-card.focus')) c.classList.remove('focus');
  if (target) {
    target.classList.add('focus');
    target.scrollIntoView({ block: 'nearest' });
  }
}

/** Adds the panel beside the pages and listens for clicks on drawn seals. */
export function initSignaturePanel() {
  if ($('signatures')) return;
  const panel = el('aside', { id: 'signatures', 'aria-label': '签名' }, [
    el('div', { class: 'sig-panel-title', text: '签名与签章' }),
    el('div', { id: 'sigList' }),
  ]);
  $('body').append(panel);
  $('btnSignatures')?.addEventListener('click', toggleSignaturePanel);
  $('viewer')?.addEventListener('click', (e) => {
    const seal = sealAt(e);
    if (seal) showSignature(seal.getAttribute('data-signature'));
  });
}

/**
 * The seal a click landed on. A page's text layer lies over its drawing, seals included, so
 * a plain click on the layer (one that selected nothing) counts for the seal beneath it.
 */
function sealAt(e) {
  const direct = e.target.closest?.('[data-signature]');
  if (direct || !e.target.closest?.('.textLayer')) return direct || null;
  if (String(window.getSelection?.() || '') !== '') return null;
  return document.elementsFromPoint(e.clientX, e.clientY).find((node) => node.matches?.('[data-signature]')) || null;
}
