// The page's first script, a plain one that runs as soon as it has arrived, before any
// module is compiled: it asks the host, all at once, for what boot needs (the saved state,
// the document the program was started with unless the host offers it, the paths handed
// over before), starts reading that document and starts loading the engine of its kind,
// while the viewer's modules are still loading. Boot takes these answers (first-answers.js)
// instead of asking again, one command after another.
(() => {
  'use strict';
  const host = window.HostBridge && typeof window.HostBridge.invoke === 'function' ? window.HostBridge : null;
  const src = new URLSearchParams(location.search).get('src');
  // Fetched at once, ahead of the answer that says which engine to start; a plain browser
  // page with no document named has nothing to start.
  const warmUp = host || src ? import(new URL('../engine/warm-up.js', document.currentScript.src).href) : null;
  warmUp?.catch(() => {});
  // A PDF's worker takes as long to start as the library to load: it starts here, at once,
  // and the warm-up hands it to the library once the warm-up module has arrived. Its first
  // message (it is ready) is watched from the start, so that none is missed.
  const pageRoot = new URL('../../', document.currentScript.src);
  const pageFile = (path) => new URL(path, pageRoot).href;
  const workerScript = pageFile('vendor/pdf.worker.min.js');
  let pdfWorker = null;
  const startPdfWorker = () => {
    if (pdfWorker || typeof Worker !== 'function') return;
    try {
      const port = new Worker(workerScript);
      const started = { port, failed: false };
      started.ready = new Promise((resolve) => port.addEventListener('message', () => resolve(), { once: true }));
      port.addEventListener('error', () => { started.failed = true; }, { once: true });
      pdfWorker = started;
    } catch (e) {
      pdfWorker = null;
    }
  };
  // The engine's own files are asked for here, not once the warm-up module has arrived:
  // that module waits for the page's main thread, busy with the viewer's modules. Its links
  // carry the engine's name: each engine is asked for once.
  const preloadEngine = (kind) => {
    if (document.querySelector(`link[data-engine="${kind}"]`)) return;
    let lists = {};
    try {
      lists = JSON.parse((document.getElementById('engineModules') || {}).textContent || '{}');
    } catch (e) {
      lists = {};
    }
    for (const path of Array.isArray(lists[kind]) ? lists[kind] : []) {
      const link = document.createElement('link');
      link.rel = 'modulepreload';
      link.href = pageFile(path);
      link.dataset.engine = kind;
      document.head.appendChild(link);
    }
  };
  // PDF.js itself, as a plain script; the loader waits for this one instead of adding its own.
  const startPdfLibrary = () => {
    if (document.querySelector('script[data-pdfjs]')) return;
    const script = document.createElement('script');
    script.src = pageFile('vendor/pdf.min.js');
    script.dataset.pdfjs = 'loading';
    script.addEventListener('load', () => { script.dataset.pdfjs = 'loaded'; }, { once: true });
    script.addEventListener('error', () => { script.dataset.pdfjs = 'failed'; }, { once: true });
    document.head.appendChild(script);
  };
  const warmUpFor = (path) => {
    const kind = typeof path === 'string' ? /\.(pdf|ofd)$/i.exec(path)?.[1].toLowerCase() : null;
    if (!warmUp || !kind) return;
    preloadEngine(kind);
    if (kind === 'pdf') {
      startPdfWorker();
      startPdfLibrary();
    }
    warmUp.then((m) => {
      // the worker goes to a PDF's warm-up, whichever document's warm-up runs first
      const handed = kind === 'pdf' ? pdfWorker : null;
      if (handed) pdfWorker = null;
      m.warmUpFor(path, { pdfWorker: handed });
    }, () => {});
  };
  const ask = (name, args) => Promise.resolve().then(() => host.invoke(name, args || {}));
  // A failure is left to whoever takes the answer, never reported as unhandled.
  const quiet = (promise) => {
    promise.catch(() => {});
    return promise;
  };

  const answers = { state: null, startupFile: null, handOvers: null };
  const reads = new Map(); // path → the promise of its bytes
  // Paths handed over by later launches before the viewer listens; null once it has taken them.
  let handed = [];
  if (host) {
    answers.state = quiet(ask('load_state'));
    // A page opened on one document leaves the host's documents alone.
    if (!src) {
      // The host offers the start-up document with its bytes on their way; when it does not
      // (or they cannot be had), it is asked for, as are the bytes.
      const offered = typeof host.takeStartupDocument === 'function' ? host.takeStartupDocument() : null;
      const startRead = (path, bytes) => {
        if (typeof path !== 'string' || !path) return;
        reads.set(path, quiet(bytes ? bytes.catch(() => ask('read_file', { path })) : ask('read_file', { path })));
        warmUpFor(path);
      };
      if (offered) startRead(offered.path, offered.bytes);
      answers.startupFile = quiet(offered ? Promise.resolve(offered.path) : ask('startup_file').then((path) => {
        startRead(path);
        return path;
      }));
      if (typeof host.listen === 'function') {
        host.listen('open-file', (payload) => {
          const path = typeof payload === 'string' ? payload : payload && payload.payload;
          if (path && handed) handed.push(path);
          warmUpFor(path);
        });
        // Asked once this script listens: a path handed over from now on comes as an event.
        answers.handOvers = quiet(ask('take_pending_files').then((pending) => {
          const paths = Array.isArray(pending) ? pending.filter((p) => typeof p === 'string' && p) : [];
          return () => {
            const events = handed;
            handed = null;
            return { pending: paths, handed: events };
          };
        }));
      }
    }
  }
  if (src) warmUpFor(src);

  const take = (map, key) => {
    const answer = map.get(key);
    map.delete(key);
    return answer || null;
  };
  const named = new Map(Object.entries(answers).filter(([, v]) => v));
  Object.defineProperty(window, '__lumvoFirstRequests', {
    value: Object.freeze({
      savedState: () => take(named, 'state'),
      startupFile: () => take(named, 'startupFile'),
      handOvers: () => take(named, 'handOvers'),
      // the engines' modules preloaded at once, for the warm-up of a document opened later
      preloadEngine,
      read: (path) => take(reads, path),
    }),
  });
})();
