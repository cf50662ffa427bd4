// Waiting for a later task, so that the page handles its events (input, paints) first.

let turn = null;

/**
 * Resolves in a later task, after the page has had the chance to handle its events and
 * run its other waiting tasks (timers included: a continuation of `scheduler.yield` would
 * go before them, and a long drawing would hold them back until it ends).
 */
export function nextTask() {
  if (!turn) {
    const channel = new MessageChannel();
    const waiting = [];
    const port = channel.port1;
    // Node (unit tests) keeps running while a port listens: it listens only while a turn is awaited.
    port.onmessage = () => {
      waiting.shift()?.();
      if (!waiting.length) port.unref?.();
    };
    turn = (resolve) => { waiting.push(resolve); port.ref?.(); channel.port2.postMessage(0); };
  }
  return new Promise((resolve) => turn(resolve));
}
