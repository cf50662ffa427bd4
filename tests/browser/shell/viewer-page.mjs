// Helpers for driving the real viewer page (no host) in the shell's browser tests.
import { makePdf } from '../pdf-fixtures.mjs';

const pdfType = 'application/pdf';

/** Small text PDFs, one per name, mounted under /docs/. */
export function docMounts(names = ['a.pdf', 'b.pdf', 'c.pdf', 'd.pdf']) {
  const mounts = {};
  names.forEach((name, k) => {
    const pages = Array.from({ length: 3 }, (_, i) => ({ w: 595, h: 842, text: `Doc ${k + 1} page ${i + 1} text` }));
    mounts[`/docs/${name}`] = { body: makePdf({ pages }), type: pdfType };
  });
  const long = Array.from({ length: 9 }, (_, i) => ({ w: 595, h: 842, text: `Long page ${i + 1}` }));
  mounts['/docs/long.pdf'] = { body: makePdf({ pages: long }), type: pdfType };
  mounts['/docs/scan.pdf'] = { body: makePdf({ pages: [{ w: 595, h: 842, box: true }] }), type: pdfType };
  // parses as nothing: the magic says PDF, the rest is garbage
  mounts['/docs/broken.pdf'] = { body: Buffer.from('%PDF-1.7\nthis is not a PDF body\n'), type: pdfType };
  mounts['/docs/notes.bin'] = { body: Buffer.from('just some text, no magic'), type: 'application/octet-stream' };
  return mounts;
}

/** Opens the viewer and waits until its debug object is there. */
export async function loadViewer(page, url, query = '') {
  await page.goto(url(`/ui/index.html${query}`));
  await page.waitForFunction(() => window.__lumvo && document.getElementById('stInfo').textContent.includes('就绪'));
}

/** Opens documents one after another, through the same road as the open button. */
export async function openDocs(page, ...paths) {
  for (const p of paths) await page.evaluate((path) => window.__lumvo.open(path), p);
}

/** The viewer's own state record (the same module instance the page uses). */
export function viewerState(page, pick) {
  return page.evaluate(async (src) => {
    const { state } = await import('/ui/js/app/state.js');
    return (0, eval)(src)(state);
  }, pick.toString());
}

export const toastTexts = (page) => page.$$eval('#toasts .toast', (els) => els.map((e) => e.textContent));

/** Waits for a toast with exactly this text. */
export function waitToast(page, text) {
  return page.waitForFunction((t) => [...document.querySelectorAll('#toasts .toast')].some((e) => e.textContent === t), text);
}

export const tabNames = (page) => page.evaluate(() => window.__lumvo.tabsApi.domOrder());
export const activeName = (page) => page.$eval('#tabList .tab.active .tab-name', (e) => e.textContent);

/** Records whether the viewer prevented the default action of each key press. */
export async function recordKeyDefaults(page) {
  await page.evaluate(() => {
    window.__keys = [];
    window.addEventListener('keydown', (e) => window.__keys.push({ key: e.key, prevented: e.defaultPrevented }));
  });
}
