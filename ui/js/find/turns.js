// Gives the page its turn during a long background search: after a slice of work the
// search waits for a later task, so that input and drawing go first.

const SLICE_MS = 12;
let since = 0;
let post = null;

function nextTask() {
  if (globalThis.scheduler?.yield) return globalThis.scheduler.yield();
  if (!post) {
    const channel = new MessageChannel();
    const waiting = [];
    channel.port1.onmessage = () => waiting.shift()?.();
    post = (resolve) => { waiting.push(resolve); channel.port2.postMessage(0); };
  }
  return new Promise((resolve) => post(resolve));
}

/** Resolves at once within a slice, in a later task once the slice is spent. */
export async function yieldTurn() {
  const now = performance.now();
  if (now - since < SLICE_MS) return;
  await nextTask();
  since = performance.now();
}
