// Raw DEFLATE through the web view's "deflate-raw" stream, bounded by the size the entry
// declares. The input goes in small pieces so that the stream never runs far ahead of the
// reader: a piece can grow at most about a thousandfold, and the reader stops at the first
// byte past the bound, so a crafted entry costs a few megabytes, not gigabytes.

const PIECE = 16 * 1024;

async function feed(writer, data, stop) {
  try {
    for (let at = 0; at < data.length && !stop.now; at += PIECE) {
      await writer.ready;
      if (stop.now) return;
      writer.write(data.subarray(at, at + PIECE)).catch(() => {});
    }
    if (!stop.now) await writer.close();
  } catch {
    // the reader sees the stream's failure
  }
}

/**
 * Inflates `data` into at most `expected` bytes: { bytes, over, error }. `over` is set when
 * the output passes `expected` (reading stops there); `error` carries the decompressor's own
 * failure, with the bytes it gave before it.
 */
export async function inflateBounded(data, expected) {
  const out = new Uint8Array(expected);
  const stream = new DecompressionStream('deflate-raw');
  const writer = stream.writable.getWriter();
  const reader = stream.readable.getReader();
  const stop = { now: false };
  const feeding = feed(writer, data, stop);
  let length = 0;
  let over = false;
  let error;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (length + value.length > expected) { over = true; break; }
      out.set(value, length);
      length += value.length;
    }
  } catch (err) {
    error = err;
  } finally {
    stop.now = true;
    reader.cancel().catch(() => {});
    writer.abort().catch(() => {});
  }
  await feeding;
  return { bytes: length === expected ? out : out.slice(0, length), over, error };
}
