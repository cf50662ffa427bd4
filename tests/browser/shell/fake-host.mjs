// A stand-in for the desktop host's bridge, injected before the page's scripts, that records
// commands and window background changes and answers from a table.

/**
 * The init script. `replies` maps command names to a value, {error: text} to reject, or
 * {defer: true} to wait until the test calls `window.__fakeHost.release(name, value)`.
 */
export function fakeHostScript(replies = {}) {
  const table = {
    load_state: '', take_pending_files: [], startup_file: '', assoc_status: '', assoc_set: '', app_dir: '/opt/lumvo', save_state: null,
    ...replies,
  };
  return `(() => {
    const replies = ${JSON.stringify(table)};
    const waiting = {};
    const host = window.__fakeHost = { calls: [], backgrounds: [], replies, waiting,
      release(name, value, error) { const w = waiting[name]; delete waiting[name]; if (error) w.reject(new Error(error)); else w.resolve(value); },
    };
    window.HostBridge = {
      invoke(name, args) {
        host.calls.push([name, args]);
        const r = replies[name];
        if (r && r.error) return Promise.reject(new Error(r.error));
        if (r && r.defer) return new Promise((resolve, reject) => { waiting[name] = { resolve, reject }; });
        return Promise.resolve(r === undefined ? null : r);
      },
      listen() { return Promise.resolve(() => {}); },
      currentWindow() { return { setBackgroundColor: (...rgba) => { host.backgrounds.push(rgba); return Promise.resolve(); } }; },
    };
  })();`;
}

/** A fresh page of the browser context with the fake host, an optional colour scheme and stored theme. */
export async function hostPage(ctx, { replies, colorScheme = 'dark', init = [] } = {}) {
  const page = await ctx.browser.newPage();
  await page.emulateMedia({ colorScheme });
  if (replies !== null) await page.addInitScript(fakeHostScript(replies));
  for (const script of init) await page.addInitScript(script);
  return page;
}

export const hostCalls = (page, name) => page.evaluate((n) => window.__fakeHost.calls.filter(([c]) => c === n).map(([, a]) => a), name);
export const backgrounds = (page) => page.evaluate(() => window.__fakeHost.backgrounds);
