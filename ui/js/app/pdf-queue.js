// The PDF render queue: at most two jobs at once for the whole page, first in, first out,
// except that urgent jobs (the pages on screen) go before the others (thumbnails, exports).

/** A queue running at most `limit` tasks at once; `run(task)` settles with the task's outcome. */
export function createQueue(limit) {
  let running = 0;
  const waiting = [];
  function pump() {
    while (running < limit && waiting.length) {
      const { task, resolve, reject } = waiting.shift();
      running++;
      Promise.resolve()
        .then(task)
        .then(resolve, reject)
        .finally(() => {
          running--;
          pump();
        });
    }
  }
  return {
    run(task, { urgent = false } = {}) {
      return new Promise((resolve, reject) => {
        const job = { task, resolve, reject, urgent };
        const at = urgent ? waiting.findIndex((w) => !w.urgent) : -1;
        if (at < 0) waiting.push(job);
        else waiting.splice(at, 0, job);
        pump();
      });
    },
    get running() { return running; },
    get waiting() { return waiting.length; },
  };
}

export const pdfQueue = createQueue(2);

export function schedulePdf(task, options) {
  return pdfQueue.run(task, options);
}
