// The ToUnicode CMap of a font: which characters each two-byte code stands for, so that
// text extraction and copying give the document's characters.
import { hex4 } from '../pdf-values.js';

const HEAD = [
  '/CIDInit /ProcSet findresource begin', '12 dict begin', 'begincmap',
  '/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def',
  '/CMapName /Adobe-Identity-UCS def', '/CMapType 2 def',
  '1 begincodespacerange', '<0000> <FFFF>', 'endcodespacerange',
];
const TAIL = ['endcmap', 'CMapName currentdict /CMap defineresource pop', 'end', 'end', ''];

function utf16Hex(text) {
  let out = '';
  for (let i = 0; i < text.length; i++) out += hex4(text.charCodeAt(i));
  return out;
}

/** The CMap text for a map of code → text; at most 100 entries per block, as CMaps require. */
export function toUnicodeCMap(codes) {
  const entries = [...codes].filter(([, text]) => text).sort((a, b) => a[0] - b[0]);
  const lines = [...HEAD];
  for (let i = 0; i < entries.length; i += 100) {
    const block = entries.slice(i, i + 100);
    lines.push(`${block.length} beginbfchar`);
    for (const [code, text] of block) lines.push(`<${hex4(code)}> <${utf16Hex(text)}>`);
    lines.push('endbfchar');
  }
  return lines.concat(TAIL).join('\n');
}
