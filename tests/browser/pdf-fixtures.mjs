// Small PDF files for the adapter's tests, written from a few fields: page sizes and
// rotations, a black box in one corner, a line of text, an outline with named and
// explicit destinations, Chinese text through a predefined CMap, the Symbol font, an empty page tree.

const pdfString = (s) => `(${s.replace(/[\\()]/g, '\\$&')})`;
const ucs2Hex = (s) => Array.from(s, (c) => c.charCodeAt(0).toString(16).padStart(4, '0')).join('').toUpperCase();
const utf16String = (s) => `<FEFF${Array.from(s, (c) => c.charCodeAt(0).toString(16).padStart(4, '0')).join('')}>`;

/**
 * pages: [{ w, h, rotate, text, cjk, symbol, box }] (`cjk`: Chinese text in a
 * non-embedded font through a predefined CMap; `symbol`: text in the standard Symbol font) (points; `box` draws a 50-point black square at
 * the top-left corner of the unturned page); outline: [{ title, dest, kids }] where
 * `dest` is a page index (explicit) or a name; dests: { name: pageIndex }.
 */
export function makePdf({ pages = [], outline = [], dests = {} } = {}) {
  const objects = []; // index + 1 = object number
  const add = (body) => objects.push(body) && objects.length;
  const reserve = () => add(null);
  const catalog = reserve();
  const tree = reserve();
  const font = add('<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>');
  const symbol = add('<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>');
  const cidDescriptor = add('<< /Type /FontDescriptor /FontName /STSong-Light /Flags 4 /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 700 /StemV 80 >>');
  const cidFont = add(`<< /Type /Font /Subtype /CIDFontType0 /BaseFont /STSong-Light /CIDSystemInfo << /Registry (Adobe) /Ordering (GB1) /Supplement 2 >> /FontDescriptor ${cidDescriptor} 0 R >>`);
  const cjkFont = add(`<< /Type /Font /Subtype /Type0 /BaseFont /STSong-Light /Encoding /UniGB-UCS2-H /DescendantFonts [${cidFont} 0 R] >>`);
  const pageNums = pages.map((p) => {
    const ops = [];
    if (p.box) ops.push(`0 0 0 rg 0 ${p.h - 50} 50 50 re f`);
    if (p.text) ops.push(`BT /F1 24 Tf 72 ${p.h / 2} Td ${pdfString(p.text)} Tj ET`);
    if (p.cjk) ops.push(`BT /F2 24 Tf 72 ${p.h / 3} Td <${ucs2Hex(p.cjk)}> Tj ET`);
    if (p.symbol) ops.push(`BT /F3 24 Tf 72 ${p.h / 4} Td ${pdfString(p.symbol)} Tj ET`);
    const data = ops.join('\n') + '\n';
    const content = add(`<< /Length ${data.length} >>\nstream\n${data}endstream`);
    const rotate = p.rotate ? ` /Rotate ${p.rotate}` : '';
    return add(`<< /Type /Page /Parent ${tree} 0 R /MediaBox [0 0 ${p.w} ${p.h}]${rotate} /Resources << /Font << /F1 ${font} 0 R /F2 ${cjkFont} 0 R /F3 ${symbol} 0 R >> >> /Contents ${content} 0 R >>`);
  });
  objects[tree - 1] = `<< /Type /Pages /Count ${pages.length} /Kids [${pageNums.map((n) => `${n} 0 R`).join(' ')}] >>`;
  const destArray = (i) => `[${pageNums[i]} 0 R /XYZ 0 0 null]`;
  let extra = '';
  const names = Object.entries(dests).sort(([a], [b]) => (a < b ? -1 : 1));
  if (names.length) {
    const list = names.map(([name, i]) => `${pdfString(name)} ${destArray(i)}`).join(' ');
    extra += ` /Names << /Dests ${add(`<< /Names [${list}] >>`)} 0 R >>`;
  }
  if (outline.length) extra += ` /Outlines ${addOutline(outline, add, reserve, objects, destArray)} 0 R`;
  objects[catalog - 1] = `<< /Type /Catalog /Pages ${tree} 0 R${extra} >>`;
  return serialise(objects, catalog);
}

function addOutline(items, add, reserve, objects, destArray) {
  const root = reserve();
  const [first, last] = addItems(items, root, add, reserve, objects, destArray);
  objects[root - 1] = `<< /Type /Outlines /First ${first} 0 R /Last ${last} 0 R /Count ${items.length} >>`;
  return root;
}

function addItems(items, parent, add, reserve, objects, destArray) {
  const nums = items.map(() => reserve());
  items.forEach((item, k) => {
    const fields = [`/Title ${utf16String(item.title)}`, `/Parent ${parent} 0 R`];
    if (k > 0) fields.push(`/Prev ${nums[k - 1]} 0 R`);
    if (k < nums.length - 1) fields.push(`/Next ${nums[k + 1]} 0 R`);
    if (typeof item.dest === 'number') fields.push(`/Dest ${destArray(item.dest)}`);
    if (typeof item.dest === 'string') fields.push(`/Dest ${pdfString(item.dest)}`);
    if (item.kids?.length) {
      const [f, l] = addItems(item.kids, nums[k], add, reserve, objects, destArray);
      fields.push(`/First ${f} 0 R /Last ${l} 0 R /Count ${item.kids.length}`);
    }
    objects[nums[k] - 1] = `<< ${fields.join(' ')} >>`;
  });
  return [nums[0], nums[nums.length - 1]];
}

function serialise(objects, root) {
  let out = '%PDF-1.7\n';
  const offsets = objects.map((body, i) => {
    const at = out.length;
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
    return at;
  });
  const xref = out.length;
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  out += offsets.map((o) => `${String(o).padStart(10, '0')} 00000 n \n`).join('');
  out += `trailer\n<< /Size ${objects.length + 1} /Root ${root} 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(out, 'latin1');
}
