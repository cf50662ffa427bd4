// A set of listeners to one kind of news: add returns the way to stop listening.

export function listenerSet() {
  const listeners = new Set();
  return {
    add(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    emit(...args) {
      for (const listener of [...listeners]) {
        try {
          listener(...args);
        } catch (err) {
          console.error('监听器出错', err);
        }
      }
    },
  };
}
