// The work and memory budgets of the OFD engine, in one place. A document may ask for any
// amount of work; these bound what one package, one entry and one page can cost, so that a
// crafted file gets a message (or a page drawn in part) within seconds and the page keeps
// well under a gigabyte. They are far above what real documents need.

const MiB = 1024 * 1024;

export const LIMITS = {
  /** Largest decompressed size of one package entry (images, fonts, embedded packages). */
  entryBytes: 128 * MiB,
  /** Largest decompressed size of one XML part: it becomes a parsed tree several times larger. */
  xmlEntryBytes: 16 * MiB,
  /** Decompressed bytes that one package may hold at once (its read entries are kept). */
  packageBytes: 512 * MiB,
  /** Largest signature value or seal file read for its seal (picture, name, time). */
  signatureBytes: 4 * MiB,
  /** DER elements read from one signature value or seal: real ones hold a few hundred. */
  derElements: 20000,
  /** Objects one page may draw, counting everything that composite objects expand to. */
  pageObjects: 6000,
  /**
   * Characters of a page content file above which it is shortened before parsing: only the
   * objects the page can draw are kept (./ofd/page-scan.js), so that a page with a hundred
   * thousand objects is not parsed whole in one long task. Smaller pages are parsed as written.
   */
  hugePageChars: 2 * MiB,
  /** Characters one text object may draw. */
  objectChars: 10000,
  /** Characters one page may draw. */
  pageChars: 100000,
  /**
   * Nesting of XML elements kept in a part the parser refuses for its depth (it stops at a
   * few thousand levels): deeper elements are left out. A page nests about ten levels, an
   * outline a handful more; a crafted file nests thousands.
   */
  xmlDepth: 256,
  /** Nesting of composite objects inside composite objects. */
  compositeDepth: 8,
  /**
   * Pixels one image may declare (width × height). Decoders allocate by the declared size, at
   * one to four bytes a pixel, whatever the file's own size: a 1.6 KB JBIG2 file may declare
   * 60000 × 60000. A scan of an A3 sheet at 600 dpi has 7016 × 9921 ≈ 70 million pixels, the
   * most a scanned page needs; drawn on a canvas that is 280 MB. A larger image is left out.
   */
  imagePixels: 75e6,
  /** Largest page side in millimetres; a larger (or non-positive) box is not a page size. */
  pageSideMM: 100000,
  /** Largest coordinate written into SVG, in millimetres: beyond it numbers lose all meaning. */
  coordinateMM: 1e7,
  /**
   * Entries of a document's outline that are read (the rest are counted and the outline
   * panel says so): the largest real outlines have a few thousand.
   */
  outlineEntries: 50000,
  /** Levels of an outline that are read: deeper entries are left out like those past the count. */
  outlineDepth: 32,
  /** Milliseconds of drawing after which a page render lets the page handle its events. */
  sliceMs: 25,
  /**
   * The same for the one page the screen waits for with nothing else drawing (a document's
   * first page): each turn lets the page paint, and a paint costs far more than the drawing
   * it interrupts, so such a page is drawn in a few long turns.
   */
  waitedForSliceMs: 250,
};

/** A size in bytes as megabytes for messages ("128 MB"). */
export function megabytes(bytes) {
  const mb = bytes / MiB;
  return `${mb >= 10 ? Math.round(mb) : Math.round(mb * 10) / 10} MB`;
}
