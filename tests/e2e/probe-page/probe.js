// Tries the bridge, the scheme and the navigation guard from inside the real web view and
// hands what it saw to the test through save_state (the test reads the state file).
const host = window.HostBridge;
const report = async (extra) => host.invoke('save_state', { data: JSON.stringify(extra) });
const attempt = async (promise) => {
  try {
    return { value: await promise };
  } catch (e) {
    return typeof e === 'string' ? { error: e } : { thrown: String(e) };
  }
};
const status = (url) => fetch(url).then((r) => r.status, () => 'failed');

const seen = {};
seen.shape = [typeof host.invoke, typeof host.listen, typeof host.currentWindow().setBackgroundColor];
// The document the probe was started with, offered with its bytes read meanwhile; once.
const offered = host.takeStartupDocument();
seen.offered = offered && {
  path: offered.path,
  text: new TextDecoder().decode(await offered.bytes),
  again: host.takeStartupDocument(),
};
seen.unknown = await attempt(host.invoke('no_such_command'));
seen.badArgs = await attempt(host.invoke('read_file', { path: 42 }));
seen.missing = await attempt(host.invoke('read_file', { path: '/nonexistent/x.ofd' }));
const fixture = await host.invoke('pick_doc');
const bytes = await host.invoke('read_file', { path: fixture });
seen.read = { uint8: bytes instanceof Uint8Array, text: new TextDecoder().decode(bytes) };
seen.fileName = await host.invoke('file_name_of', { path: fixture });
seen.statuses = {
  page: await status('lumvo://app/index.html'),
  missing: await status('lumvo://app/no/such/file.js'),
  climbing: await status('lumvo://app/../../../etc/hostname'),
  otherHost: await status('lumvo://other/index.html'),
  bogusToken: await status('lumvo://app/.host/bytes/00000000000000000000000000000000'),
};
seen.pageType = await fetch('lumvo://app/index.html').then((r) => r.headers.get('content-type'));
seen.background = await attempt(host.currentWindow().setBackgroundColor(1, 2, 3, 255));
seen.badBackground = await attempt(host.currentWindow().setBackgroundColor(300, 0, 0, 255));

// The page runs only its own files: no inline script, no eval.
const violations = [];
document.addEventListener('securitypolicyviolation', (e) => violations.push(e.violatedDirective));
const inline = document.createElement('script');
inline.textContent = 'window.__inlineRan = true;';
document.head.append(inline);
let evaluated;
try {
  evaluated = (0, eval)('"ran"');
} catch (e) {
  evaluated = e.name;
}
await new Promise((r) => {
  if (violations.length) r();
  document.addEventListener('securitypolicyviolation', r, { once: true });
  setTimeout(r, 3000);
});
// Style attributes apply (the OFD renderer sizes its drawings with them); style elements do not.
const styled = document.createElement('p');
styled.setAttribute('style', 'margin-left: 7px');
const sheet = document.createElement('style');
sheet.textContent = 'p.sheet-probe { margin-right: 9px }';
document.head.append(sheet);
styled.className = 'sheet-probe';
document.body.append(styled);
seen.policy = {
  inlineRan: window.__inlineRan === true,
  evaluated,
  violations: violations.length > 0,
  styleAttribute: getComputedStyle(styled).marginLeft,
  styleElement: getComputedStyle(styled).marginRight,
};
styled.remove();

// Only the bridge of the top document reaches the host: a message posted to the handler
// directly, from this document or from a frame inside it, is refused.
const direct = (channel) =>
  channel.postMessage(JSON.stringify({ kind: 'invoke', name: 'app_dir', args: {} })).then((text) => JSON.parse(text), (e) => ({ thrown: String(e) }));
const frame = document.createElement('iframe');
document.body.append(frame);
seen.outsiders = {
  direct: await direct(window.webkit.messageHandlers.lumvo),
  frame: frame.contentWindow.webkit?.messageHandlers?.lumvo ? await direct(frame.contentWindow.webkit.messageHandlers.lumvo) : 'no handler',
  frameBridge: typeof frame.contentWindow.HostBridge,
};
frame.remove();

const events = [];
await host.listen('open-file', (path) => {
  events.push(path);
  report({ ...seen, events });
});
await report({ ...seen, events, ready: true });

// Scripts cannot take the view away from the app's pages, nor open windows.
const stayed = [];
for (const target of ['https://example.com/', 'file:///etc/hostname', 'data:text/html,away', 'lumvo://other/x.html']) {
  location.href = target;
  await new Promise((r) => setTimeout(r, 700));
  stayed.push(target);
}
seen.opened = window.open('https://example.com/') !== null;
await report({ ...seen, events, ready: true, stayed });
