// The text that find searches: a page's runs folded into one string (full-width forms to
// half-width, case unless asked, white space settled) with, for every folded character,
// where it came from. Pure functions: no DOM.
//
// White space: a space separates two words of Latin text ("the" is not found in "that
// here"); next to a Chinese character or between two digits it means nothing, and the
// boundary between two runs (a line break, a number drawn as two objects) means nothing.
// A hyphen that ends a line before a letter joins the word it broke ("Trace-" / "Monkey").

// Ideographs, kana, hangul, CJK punctuation and full-width forms: spaces beside them are layout.
const CJK = /[\u2e80-\u9fff\ua000-\ua4cf\uac00-\ud7af\uf900-\ufaff\ufe30-\ufe4f\uff00-\uffef]/;
const SPACE = /\s/;

/** One UTF-16 code unit folded: full-width ASCII and the ideographic space to their half-width forms. */
function foldCodeOnce(code, caseSensitive) {
  let out = code;
  if (code >= 0xff01 && code <= 0xff5e) out = code - 0xfee0;
  else if (code === 0x3000) return 0x20;
  if (caseSensitive) return out;
  const lower = String.fromCharCode(out).toLowerCase();
  // A letter whose lower case is longer (İ) keeps its form: one unit in, one unit out.
  return lower.length === 1 ? lower.charCodeAt(0) : out;
}

const IS_SPACE = 1;
const IS_CJK = 2;

/**
 * What is known of the codes of one block of 256: folded with and without case, and
 * whether each is a space or a CJK character. Built when a code of the block is first met,
 * so that folding a page makes no string per character.
 */
const blocks = [];

function blockOf(code) {
  const b = code >> 8;
  let block = blocks[b];
  if (!block) {
    block = { folded: new Uint16Array(256), cased: new Uint16Array(256), kind: new Uint8Array(256) };
    for (let k = 0; k < 256; k++) {
      const c = (b << 8) | k;
      const ch = String.fromCharCode(c);
      block.folded[k] = foldCodeOnce(c, false);
      block.cased[k] = foldCodeOnce(c, true);
      block.kind[k] = (SPACE.test(ch) ? IS_SPACE : 0) | (c >= 0x2e80 && CJK.test(ch) ? IS_CJK : 0);
    }
    blocks[b] = block;
  }
  return block;
}

function foldCode(code, caseSensitive) {
  if (code < 0x80) return !caseSensitive && code >= 0x41 && code <= 0x5a ? code + 32 : code;
  const block = blockOf(code);
  return caseSensitive ? block.cased[code & 0xff] : block.folded[code & 0xff];
}

const isSpaceCode = (c) => c === 0x20 || (c >= 0x09 && c <= 0x0d) || (c > 0x7f && (blockOf(c).kind[c & 0xff] & IS_SPACE) !== 0);
const isCjkCode = (c) => c >= 0x2e80 && (blockOf(c).kind[c & 0xff] & IS_CJK) !== 0;
const isDigitCode = (c) => c >= 0x30 && c <= 0x39;

/** Whether a space between the characters a and b (codes, 0 for none) separates words. */
function spaceCounts(a, b) {
  if (!a || !b || isCjkCode(a) || isCjkCode(b)) return false;
  return !(isDigitCode(a) && isDigitCode(b));
}

/** Text from a list of codes, in slices (an argument list has a length limit). */
function textOf(codes, n) {
  let text = '';
  for (let at = 0; at < n; at += 8192) text += String.fromCharCode.apply(null, codes.subarray(at, Math.min(n, at + 8192)));
  return text;
}

/**
 * Folds the units of the strings `parts` taken together, leaving out those in `skip`;
 * returns { text, src, wide } with src[j] the index of text[j]'s unit in the parts taken
 * together (only when `withSources`), and `wide` when a folded unit lies past U+00FF (the
 * text then takes two bytes a character).
 */
function foldUnits(parts, caseSensitive, skip = null, withSources = true) {
  let count = 0;
  for (let p = 0; p < parts.length; p++) count += parts[p].length;
  const codes = new Uint16Array(count);
  const src = withSources ? new Int32Array(count) : null;
  let n = 0;
  let pendingSpace = -1;
  let wide = false;
  let k = 0;
  for (let p = 0; p < parts.length; p++) {
    const part = parts[p];
    for (let i = 0; i < part.length; i++, k++) {
      if (skip?.has(k)) continue;
      const c = foldCode(part.charCodeAt(i), caseSensitive);
      if (isSpaceCode(c)) {
        if (pendingSpace < 0) pendingSpace = k;
        continue;
      }
      if (pendingSpace >= 0 && spaceCounts(n ? codes[n - 1] : 0, c)) {
        if (src) src[n] = pendingSpace;
        codes[n++] = 0x20;
      }
      pendingSpace = -1;
      if (src) src[n] = k;
      codes[n++] = c;
      wide ||= c > 0xff;
    }
  }
  return { text: textOf(codes, n), src: src?.subarray(0, n) ?? null, wide };
}

/** The runs' strings, and where each run starts in them taken together (one past the end last). */
function runParts(runs) {
  const parts = new Array(runs.length);
  const runStarts = new Int32Array(runs.length + 1);
  let at = 0;
  for (let r = 0; r < runs.length; r++) {
    runStarts[r] = at;
    parts[r] = runs[r].str;
    at += parts[r].length;
  }
  runStarts[runs.length] = at;
  return { parts, runStarts };
}

/**
 * A page's searchable text. `runStarts[r]` is the first unit of run r in the runs' strings
 * taken together; `src[j]` is the unit of `text[j]`.
 */
export function foldPageText(runs, caseSensitive = false) {
  const { parts, runStarts } = runParts(runs);
  const { text, src } = foldUnits(parts, caseSensitive, lineEndHyphens(runs, runStarts));
  return { text, src, runStarts };
}

/**
 * A page's searchable text alone, the `text` of foldPageText, and the bytes it takes
 * (one a character, two when any lies past U+00FF): what a search keeps of a page.
 */
export function foldPageSearchText(runs, caseSensitive = false) {
  const { parts, runStarts } = runParts(runs);
  const { text, wide } = foldUnits(parts, caseSensitive, lineEndHyphens(runs, runStarts), false);
  return { text, bytes: wide ? text.length * 2 : text.length };
}

const HYPHENS = new Set(['-', '\u00ad', '\u2010']);
const LETTER = /\p{L}/u;

/** The box of a run's unit k, without working out the others' where the run can. */
const boxOf = (run, k) => (run.charBox ? run.charBox(k) : run.chars?.[k]);

/** Whether run b starts on a line below the end of run a (its first box lies lower). */
function startsLineBelow(a, b) {
  const last = boxOf(a, a.str.length - 1);
  const next = boxOf(b, 0);
  return Boolean(last && next) && next.y > last.y + last.h / 2;
}

/** The units of hyphens that end a line before a word goes on in the next run. */
function lineEndHyphens(runs, runStarts) {
  let skip = null;
  for (let r = 0; r + 1 < runs.length; r++) {
    const a = runs[r].str;
    if (!HYPHENS.has(a[a.length - 1]) || !LETTER.test(a[a.length - 2] ?? '')) continue;
    const b = runs[r + 1];
    if (!LETTER.test(b.str[0] ?? '') || !startsLineBelow(runs[r], b)) continue;
    (skip ||= new Set()).add(runStarts[r + 1] - 1);
  }
  return skip;
}

/** The query folded as page text is; empty when it holds nothing but white space. */
export function foldQuery(query, caseSensitive = false) {
  return foldUnits([String(query ?? '')], caseSensitive).text;
}

/** The run and the unit within it of unit k of the runs taken together. */
export function unitPosition(runStarts, k) {
  let lo = 0;
  let hi = runStarts.length - 2;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (runStarts[mid] <= k) lo = mid;
    else hi = mid - 1;
  }
  return { run: lo, unit: k - runStarts[lo] };
}
