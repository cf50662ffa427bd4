// Where an export's bytes go as they are made. A writer calls `write` for each piece in
// order and `close` once at the end; `abort` drops whatever was written (a cancelled or
// failed export leaves nothing behind). The memory sink below collects a Blob; the shell
// may hand writers a sink that streams to a file through the host.

/**
 * @typedef {object} ExportSink
 * @property {(bytes:Uint8Array) => (void|Promise<void>)} write
 * @property {() => Promise<*>} close    Resolves with the sink's result (a Blob here).
 * @property {() => Promise<void>} abort
 */

/** A sink that keeps the pieces and closes into one Blob of the given type. */
export function memorySink(type) {
  let pieces = [];
  return {
    write(bytes) {
      pieces.push(bytes);
    },
    async close() {
      const blob = new Blob(pieces, { type });
      pieces = [];
      return blob;
    },
    async abort() {
      pieces = [];
    },
  };
}
