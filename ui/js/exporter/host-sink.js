// An ExportSink that streams an export into a file through the host's save session
// (save_write / save_commit / save_abort): pieces are gathered into chunks of a few
// megabytes, each sent as Base64 while the next pages are being made (one chunk in flight),
// so neither side ever holds the whole file.

const CHUNK_BYTES = 2 << 20;

/** Standard Base64 of a list of byte pieces, by the platform's own encoder. */
export function piecesToBase64(pieces) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      const url = String(reader.result);
      resolve(url.slice(url.indexOf(',') + 1));
    };
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(new Blob(pieces));
  });
}

/**
 * The sink of an open save session `{id, path}`; `invoke(name, args)` sends a host command.
 * `close()` resolves with the written file's path; `abort()` removes what was written.
 */
export function hostSaveSink(invoke, { id }) {
  let pieces = [];
  let size = 0;
  let inFlight = Promise.resolve();

  const flush = async () => {
    const batch = pieces;
    pieces = [];
    size = 0;
    await inFlight;
    if (!batch.length) return;
    inFlight = piecesToBase64(batch).then((data) => invoke('save_write', { id, data }));
    inFlight.catch(() => {}); // reported by the next write or close
  };

  return {
    async write(bytes) {
      pieces.push(bytes);
      size += bytes.byteLength;
      if (size >= CHUNK_BYTES) await flush();
    },
    async close() {
      await flush();
      await inFlight;
      return invoke('save_commit', { id });
    },
    async abort() {
      pieces = [];
      await inFlight.catch(() => {});
      await invoke('save_abort', { id }).catch(() => {});
    },
  };
}
