// The PDF render queue: at most two jobs at once for the whole page, first in, first out.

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
    run(task) {
      return new Promise((resolve, reject) => {
        waiting.push({ task, resolve, reject });
        pump();
      });
    },
    get running() { return running; },
    get waiting() { return waiting.length; },
  };
}

export const pdfQueue = createQueue(2);

export function schedulePdf(task) {
  return pdfQueue.run(task);
}
