// Injected before the bridge only when start-up tracing is on: the page reports when its
// scripts start, when read_file's bytes arrive (the bridge) and its own start-up marks
// (ui/js/trace.js), for the launch benchmarks. `at` is the moment in wall-clock
// milliseconds, so that a mark keeps its time however late the host reads the message.
(() => {
  if (location.origin !== 'lumvo://app') return;
  const channel = window.webkit.messageHandlers.lumvo;
  const now = () => performance.timeOrigin + performance.now();
  const trace = (what, at = now()) =>
    channel.postMessage(JSON.stringify({ kind: 'trace', what, at, key: '@BRIDGE_KEY@' })).catch(() => {});
  Object.defineProperty(window, '__lumvoTrace', { value: trace });
  trace('page-script');
})();
