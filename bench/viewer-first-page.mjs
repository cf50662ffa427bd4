// The no-host viewer page, timed from `__lumvo.open(path)` to page 1 drawn, whatever shell
// is in the tree: page 1 counts as drawn when a canvas or svg appears inside the element of
// page 1 in the page area (not the thumbnail rail), or when the page marks
// 'first-page-drawn', whichever comes first.

/**
 * Opens `path` in a fresh viewer on `page` (or the viewer already there, `navigate` false); resolves with {ms, afterBytes, width, info}:
 * `ms` from the open call, `afterBytes` from the moment the file's bytes had arrived,
 * `width` the drawn page's CSS width. ms is NaN with the reason in `info` on failure.
 */
export async function viewerFirstPage(page, url, path, { timeoutMs = 120000, navigate = true } = {}) {
  if (navigate) {
    await page.goto(url('/ui/index.html'));
    await page.waitForFunction(() => !!window.__lumvo, null, { timeout: 60000 });
  }
  return page.evaluate(([p, limit]) => new Promise((resolve) => {
    const started = performance.now();
    const PAGE_ONE = [
      '#pages .page[data-index="0"] > canvas', '#pages .page[data-index="0"] > svg',
      '#pages [data-page-index="0"] canvas', '#pages [data-page-index="0"] svg',
      '.page[data-page-number="1"] canvas', '.page[data-page-number="1"] svg',
    ].join(', ');
    let done = false;
    const finish = (info) => {
      if (done) return;
      done = true;
      const now = performance.now();
      observer.disconnect();
      clearInterval(watchdog);
      const file = performance.getEntriesByType('resource').filter((e) => decodeURIComponent(e.name).endsWith(p)).pop();
      const shown = document.querySelector(PAGE_ONE);
      resolve({ ms: info ? NaN : now - started, afterBytes: file && !info ? now - file.responseEnd : NaN, width: shown?.getBoundingClientRect().width ?? 0, info: info || '' });
    };
    const check = () => {
      if (document.querySelector(PAGE_ONE) || performance.getEntriesByName('first-page-drawn').length) finish();
    };
    const observer = new MutationObserver(check);
    observer.observe(document.body, { childList: true, subtree: true });
    const watchdog = setInterval(() => {
      const error = document.querySelector('#toasts .toast.err');
      if (error) finish(error.textContent);
      else if (performance.now() - started > limit) finish('timeout');
    }, 250);
    window.__lumvo.open(p);
  }), [path, timeoutMs]);
}
