// Small documents and page helpers for the viewer's browser tests (no host, local server).
import { before, after } from 'node:test';
import { openBrowser } from '../../support/browser.mjs';
import { ofdFixture, pageXml, pathObject } from '../../support/ofd-fixture.mjs';
import { makePdf } from '../pdf-fixtures.mjs';
import { SNAPSHOT } from '../viewer-snapshot.mjs';

export const OFD_TYPE = 'application/ofd';
export const PDF_TYPE = 'application/pdf';

/** An OFD of n A4 pages, each with a grey box; `missing` page indices lose their content file. */
export function ofdOfPages(n, { bookmarks, missing = [] } = {}) {
  const pages = Array.from({ length: n }, (_, i) => pageXml(pathObject({ id: 200 + i, boundary: '20 20 170 40', data: 'M 0 0 L 170 0 L 170 40 L 0 40 C', attrs: 'Fill="true"' })));
  const files = Object.fromEntries(missing.map((i) => [`Doc_0/Pages/Page_${i}/Content.xml`, null]));
  return ofdFixture({ pages, bookmarks, files });
}

/** A PDF whose document information carries `title` (added as an incremental update). */
export function pdfWithTitle(title, pdfOptions = { pages: [{ w: 595, h: 842, text: 'Hello' }] }) {
  const base = makePdf(pdfOptions).toString('latin1');
  const size = Number(base.match(/\/Size (\d+)/)[1]);
  const root = base.match(/\/Root (\d+) 0 R/)[1];
  const prev = Number(base.match(/startxref\n(\d+)/)[1]);
  const literal = `(${title.replace(/[\\()]/g, '\\$&')})`;
  let out = base;
  const at = out.length;
  out += `${size} 0 obj\n<< /Title ${literal} >>\nendobj\n`;
  const xref = out.length;
  out += `xref\n${size} 1\n${String(at).padStart(10, '0')} 00000 n \n`;
  out += `trailer\n<< /Size ${size + 1} /Root ${root} 0 R /Info ${size} 0 R /Prev ${prev} >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(out, 'latin1');
}

/** Loads the viewer with a query and waits for its debug object. */
export async function openViewer(page, url, query = '') {
  await page.goto(url(`/ui/index.html${query}`));
  await page.waitForFunction(() => !!window.__lumvo);
}

/**
 * One browser for a test file, with the given mounts: { page, url, logs, show(path) }, where
 * show loads the viewer with `?src=path` and waits for the document.
 */
export function viewerSession(mounts) {
  let ctx = null;
  before(async () => { ctx = await openBrowser({ mounts }); });
  after(async () => { await ctx?.close(); });
  return {
    get page() { return ctx.page; },
    get url() { return ctx.url; },
    get logs() { return ctx.logs; },
    async show(path) {
      await openViewer(ctx.page, ctx.url, `?src=${path}`);
      await waitDocument(ctx.page);
    },
  };
}

/** Waits until a document is shown and its first page has content. */
export async function waitDocument(page) {
  await page.waitForFunction(() => !document.getElementById('busy').classList.contains('on')
    && document.querySelector('#pages .page')?.firstElementChild);
}

/**
 * Runs a function of the page view's module in the page (the same module instance the viewer
 * uses): fn(pageview module, the shell's state with the active viewer's, argument, viewer).
 */
export function viewerCall(page, fn, arg) {
  return page.evaluate(async ([snap, src, a]) => {
    const pv = await import('/ui/js/app/pageview.js');
    const { s, viewer } = await (0, eval)(snap)();
    return (0, eval)(src)(pv, s, a, viewer);
  }, [SNAPSHOT, fn.toString(), arg]);
}

/** Waits until the stage's scroll position is still for a few frames (smooth scrolling has ended). */
export function scrollSettled(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const stage = document.getElementById('stage');
    let last = -1;
    let still = 0;
    const tick = () => {
      still = stage.scrollTop === last ? still + 1 : 0;
      last = stage.scrollTop;
      if (still >= 6) resolve(stage.scrollTop);
      else requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }));
}

/** Waits until the widest page fills the stage's width less the 56 px allowance (a fit has been applied). */
export function waitFitted(page) {
  return page.waitForFunction(() => {
    const stage = document.getElementById('stage');
    const before = stage.style.overflowY;
    stage.style.overflowY = 'scroll';
    const room = stage.clientWidth - 56;
    stage.style.overflowY = before;
    const widest = Math.max(...[...document.querySelectorAll('#pages .page')].map((e) => e.getBoundingClientRect().width));
    return Math.abs(widest - room) < 0.5;
  });
}

export const text = (page, sel) => page.$eval(sel, (e) => e.textContent);
export const toasts = (page) => page.$$eval('#toasts .toast', (els) => els.map((e) => e.textContent));
