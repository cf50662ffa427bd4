// The print-only part of the page for the browser's print: one element per sheet, shown
// only in print (ui/css/print.css), each on paper of its own size through named @page rules.
import { layOutSheets } from './sheets.js';

const ROOT_ID = 'printSheets';
const mm = (v) => `${Math.round(v * 1000) / 1000}mm`;
const pageName = (sheet) => `lumvo-${Math.round(sheet.w * 100)}x${Math.round(sheet.h * 100)}`;

function pageRules(sheets) {
  const names = new Map(sheets.map((s) => [pageName(s), s]));
  const rules = ['@page { margin: 0; }'];
  for (const [name, s] of names) rules.push(`@page ${name} { size: ${mm(s.w)} ${mm(s.h)}; margin: 0; }`);
  return rules.join('\n');
}

function placed(tag, { x, y, w, h }) {
  const node = document.createElement(tag);
  Object.assign(node.style, { position: 'absolute', left: mm(x), top: mm(y), width: mm(w), height: mm(h) });
  return node;
}

function sheetElement(sheet, urlOf) {
  const node = document.createElement('div');
  node.className = 'print-sheet';
  Object.assign(node.style, { width: mm(sheet.w), height: mm(sheet.h) });
  node.style.setProperty('page', pageName(sheet));
  for (const at of sheet.placements) {
    const img = placed('img', at);
    img.src = urlOf(at.page);
    img.alt = '';
    node.append(img);
  }
  if (sheet.cutY != null) {
    const cut = placed('div', { x: 0, y: sheet.cutY, w: sheet.w, h: 0 });
    cut.className = 'print-cut';
    node.append(cut);
  }
  return node;
}

/**
 * Puts the prepared pages (`{blob, widthMm, heightMm}`) into the print-only part of the
 * document; resolves, once every image is decoded, with a function that takes it all away.
 */
export async function mountPrintSheets(pages, twoUp) {
  unmountPrintSheets();
  const urls = new Map(pages.map((p) => [p, URL.createObjectURL(p.blob)]));
  const sheets = layOutSheets(pages, twoUp);
  const root = document.createElement('div');
  root.id = ROOT_ID;
  root.append(...sheets.map((s) => sheetElement(s, (p) => urls.get(p))));
  document.body.append(root);
  const rules = new CSSStyleSheet();
  rules.replaceSync(pageRules(sheets));
  document.adoptedStyleSheets = [...document.adoptedStyleSheets, rules];
  const dispose = () => {
    root.remove();
    document.adoptedStyleSheets = document.adoptedStyleSheets.filter((s) => s !== rules);
    for (const url of urls.values()) URL.revokeObjectURL(url);
  };
  try {
    await Promise.all([...root.querySelectorAll('img')].map((img) => img.decode()));
  } catch (err) {
    dispose();
    throw err;
  }
  root.dispose = dispose;
  return dispose;
}

/** Removes a print-only part left from an earlier print. */
export function unmountPrintSheets() {
  const old = document.getElementById(ROOT_ID);
  if (old?.dispose) old.dispose();
  else old?.remove();
}
