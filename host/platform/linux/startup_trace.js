// Injected before the bridge only when start-up tracing is on: the page reports when its
// scripts start (and the bridge when read_file's bytes arrive) for the start-up benchmark.
(() => {
  if (location.origin !== 'lumvo://app') return;
  const channel = window.webkit.messageHandlers.lumvo;
  const trace = (what) => channel.postMessage(JSON.stringify({ kind: 'trace', what, key: '@BRIDGE_KEY@' })).catch(() => {});
  Object.defineProperty(window, '__lumvoTrace', { value: trace });
  trace('page-script');
})();
