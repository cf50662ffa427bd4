// Builds JBIG2 bytes for tests: segments with their headers, and the file around them.
export const JBIG2_MAGIC = [0x97, 0x4a, 0x42, 0x32, 0x0d, 0x0a, 0x1a, 0x0a];
export const u32 = (v) => [(v >>> 24) & 0xff, (v >>> 16) & 0xff, (v >>> 8) & 0xff, v & 0xff];

/** A segment: header (number, type, no references, page 1) and its data. */
export const segment = (number, type, data) => ({ header: [...u32(number), type, 0, 1, ...u32(data.length)], data });

/** The page information segment of a page of w × h pixels. */
export const pageInfo = (w, h) => segment(0, 48, [...u32(w), ...u32(h), ...u32(0), ...u32(0), 0, 0, 0]);

/** An immediate lossless generic region of w × h pixels at the page's corner, with `data` after its header. */
export const genericRegion = (number, w, h, data = []) => segment(number, 39, [...u32(w), ...u32(h), ...u32(0), ...u32(0), 0, 0, 0x01, 0x00, 0x00, 0x00, 0x00, ...data]);

/** A JBIG2 file in sequential organisation of one page holding the segments, ending with end-of-page and end-of-file. */
export function jbig2File(segments) {
  const all = [...segments, segment(90, 49, []), segment(91, 51, [])];
  return Uint8Array.from([...JBIG2_MAGIC, 0x01, ...u32(1), ...all.flatMap((s) => [...s.header, ...s.data])]);
}
