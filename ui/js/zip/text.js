// Decoding an XML part's bytes as text: by its byte-order mark, else by the encoding that its
// XML declaration names (GB2312, GBK and GB18030 all read as GB18030, their superset), else
// as UTF-8. Malformed sequences become U+FFFD; a leading byte-order mark is dropped.

import { nextTask } from '../engine/next-task.js';

// Bytes decoded in one turn: a part of several megabytes is decoded over several turns.
const DECODE_SLICE = 1024 * 1024;

const BY_BOM = [
  [[0xef, 0xbb, 0xbf], 'utf-8'],
  [[0xff, 0xfe], 'utf-16le'],
  [[0xfe, 0xff], 'utf-16be'],
  // "<?" without a mark
  [[0x3c, 0x00, 0x3f, 0x00], 'utf-16le'],
  [[0x00, 0x3c, 0x00, 0x3f], 'utf-16be'],
];

const CHINESE = new Set(['gb2312', 'gbk', 'gb18030', 'cp936', 'x-gbk', 'euc-cn', 'csgb2312', 'gb_2312-80', 'windows-936']);
const DECLARATION = /^<\?xml\s[^>]*?encoding\s*=\s*["']([A-Za-z0-9._:-]+)["']/;

const decoders = new Map();
function decoderFor(label) {
  if (!decoders.has(label)) decoders.set(label, new TextDecoder(label));
  return decoders.get(label);
}

function declaredEncoding(bytes) {
  const head = String.fromCharCode(...bytes.subarray(0, 200));
  const m = DECLARATION.exec(head);
  if (!m) return 'utf-8';
  const label = m[1].toLowerCase();
  if (CHINESE.has(label)) return 'gb18030';
  if (label.startsWith('utf-16') || label === 'ucs-2') return 'utf-8'; // ASCII bytes: not UTF-16 after all
  try {
    return decoderFor(label).encoding;
  } catch {
    return 'utf-8';
  }
}

/** The encoding of an XML part's bytes, as a TextDecoder label. */
export function encodingOf(bytes) {
  const hit = BY_BOM.find(([sig]) => sig.every((b, i) => bytes[i] === b));
  return hit ? hit[1] : declaredEncoding(bytes);
}

/** The bytes of an XML part as text. */
export function decodeText(bytes) {
  const s = decoderFor(encodingOf(bytes)).decode(bytes);
  return s.charCodeAt(0) === 0xfeff ? s.slice(1) : s;
}

/** The same as `decodeText`, a slice at a time, giving the page its turn between slices. */
export async function decodeTextInTurns(bytes) {
  if (bytes.length <= DECODE_SLICE) return decodeText(bytes);
  const decoder = new TextDecoder(encodingOf(bytes));
  const parts = [];
  for (let at = 0; at < bytes.length; at += DECODE_SLICE) {
    const more = at + DECODE_SLICE < bytes.length;
    parts.push(decoder.decode(bytes.subarray(at, at + DECODE_SLICE), { stream: more }));
    await nextTask();
  }
  const s = parts.join('');
  return s.charCodeAt(0) === 0xfeff ? s.slice(1) : s;
}
