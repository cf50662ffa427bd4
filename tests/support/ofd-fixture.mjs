// Builds small OFD packages for tests: a few lines of XML in, the package's bytes out.
//
//   ofdPackage({ 'OFD.xml': '…', 'Doc_0/Document.xml': '…' }, { method: 0 })   → Buffer
//   ofdFixture({ pages: [pageXml('<ofd:TextObject …/>')], fonts: [...], images: {...} })
//
// The layout that ofdFixture writes (every part can be replaced through `files`):
//   OFD.xml                         → DocRoot Doc_0/Document.xml
//   Doc_0/Document.xml              → PageArea, PublicRes.xml, DocumentRes.xml, Pages, Bookmarks
//   Doc_0/PublicRes.xml             → BaseLoc "Res": fonts and public media
//   Doc_0/DocumentRes.xml           → BaseLoc "Res": document media
//   Doc_0/Pages/Page_{i}/Content.xml
//   Doc_0/Res/{font and image files}
import { deflateSync } from 'node:zlib';
import { crc32 as crc32Of, writeZip } from '../../tools/lib/zip-write.mjs';

export const NS = 'http://www.ofdspec.org/2016';

/** Escapes text for an XML attribute value or element content. */
export function xmlEscape(s) {
  return String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

/**
 * files: { name: string|bytes|entry } or [{ name, data, method?, rawName?, methodField? }] (an
 * array allows duplicate names and per-entry methods); an entry object carries writeZip's
 * fields for crafted entries ({ body, size, crc, flags }). options: { method: 0|8 (default 8), comment }.
 */
export function ofdPackage(files, { method = 8, comment = '' } = {}) {
  const isEntry = (v) => v && typeof v === 'object' && !(v instanceof Uint8Array);
  const entries = Array.isArray(files)
    ? files.map((e) => ({ method, ...e }))
    : Object.entries(files).map(([name, v]) => (isEntry(v) ? { name, method, ...v } : { name, data: v, method }));
  return writeZip(entries, { comment });
}

/** OFD.xml naming a document root; docRoot null leaves DocRoot out. */
export function ofdXml({ docRoot = 'Doc_0/Document.xml', docInfo = '', bodies = 1, signatures = '' } = {}) {
  const root = (docRoot === null ? '' : `<ofd:DocRoot>${docRoot}</ofd:DocRoot>`) + (signatures ? `<ofd:Signatures>${signatures}</ofd:Signatures>` : '');
  const body = `<ofd:DocBody>${docInfo ? `<ofd:DocInfo>${docInfo}</ofd:DocInfo>` : ''}${root}</ofd:DocBody>`;
  return `<?xml version="1.0" encoding="UTF-8"?><ofd:OFD xmlns:ofd="${NS}" Version="1.0" DocType="OFD">${body.repeat(bodies)}</ofd:OFD>`;
}

/** A page content file holding the given objects in one layer. */
export function pageXml(objects = '', { area = '', templates = '' } = {}) {
  return `<?xml version="1.0" encoding="UTF-8"?><ofd:Page xmlns:ofd="${NS}">${templates}${area ? `<ofd:Area><ofd:PhysicalBox>${area}</ofd:PhysicalBox></ofd:Area>` : ''}<ofd:Content><ofd:Layer ID="1">${objects}</ofd:Layer></ofd:Content></ofd:Page>`;
}

/** Shorthand for a text object: textObject({ x: 10, y: 20, text: 'Hi', attrs: 'Font="3"' }). */
export function textObject({ id = 100, boundary = '0 0 100 20', text = '', x = 0, y = 10, attrs = '', code = '', inner = '' } = {}) {
  return `<ofd:TextObject ID="${id}" Boundary="${boundary}" ${attrs}>${inner}<ofd:TextCode X="${x}" Y="${y}" ${code}>${xmlEscape(text)}</ofd:TextCode></ofd:TextObject>`;
}

/** Shorthand for a path object. */
export function pathObject({ id = 200, boundary = '0 0 100 100', data = 'M 0 0 L 10 10', attrs = '', inner = '' } = {}) {
  return `<ofd:PathObject ID="${id}" Boundary="${boundary}" ${attrs}>${inner}<ofd:AbbreviatedData>${data}</ofd:AbbreviatedData></ofd:PathObject>`;
}

/** Shorthand for an image object. */
export function imageObject({ id = 300, resource = 5, boundary = '10 20 30 40', attrs = '' } = {}) {
  return `<ofd:ImageObject ID="${id}" ResourceID="${resource}" Boundary="${boundary}" ${attrs}/>`;
}

/** A resource file: fonts [{id, name, file}] and media [{id, file}]. */
export function resXml({ fonts = [], media = [], baseLoc = 'Res', extra = '' } = {}) {
  const f = fonts.map((x) => `<ofd:Font ID="${x.id}"${x.name !== undefined ? ` FontName="${xmlEscape(x.name)}"` : ''}>${x.file ? `<ofd:FontFile>${x.file}</ofd:FontFile>` : ''}</ofd:Font>`).join('');
  const m = media.map((x) => `<ofd:MultiMedia ID="${x.id}" Type="Image"><ofd:MediaFile>${x.file}</ofd:MediaFile></ofd:MultiMedia>`).join('');
  const base = baseLoc === null ? '' : ` BaseLoc="${baseLoc}"`;
  return `<?xml version="1.0" encoding="UTF-8"?><ofd:Res xmlns:ofd="${NS}"${base}>${f ? `<ofd:Fonts>${f}</ofd:Fonts>` : ''}${m ? `<ofd:MultiMedias>${m}</ofd:MultiMedias>` : ''}${extra}</ofd:Res>`;
}

/** Bookmarks from a tree [{name, page (page ID), children}]; name undefined leaves Name out. */
export function bookmarksXml(list) {
  const one = (b) => `<ofd:Bookmark${b.name !== undefined ? ` Name="${xmlEscape(b.name)}"` : ''}>${b.page !== undefined ? `<ofd:Dest Type="XYZ" PageID="${b.page}"/>` : ''}${(b.children || []).map(one).join('')}</ofd:Bookmark>`;
  return `<ofd:Bookmarks>${list.map(one).join('')}</ofd:Bookmarks>`;
}

/**
 * The document root. pages: [{id, baseLoc}] (baseLoc null leaves it out);
 * box: PhysicalBox text (null leaves PageArea out); commonExtra / rootExtra: raw XML.
 */
export function documentXml({ pages = [], box = '0 0 210 297', publicRes = 'PublicRes.xml', documentRes = 'DocumentRes.xml', bookmarks = null, commonExtra = '', rootExtra = '' } = {}) {
  const area = box === null ? '' : `<ofd:PageArea><ofd:PhysicalBox>${box}</ofd:PhysicalBox></ofd:PageArea>`;
  const pub = publicRes ? `<ofd:PublicRes>${publicRes}</ofd:PublicRes>` : '';
  const docRes = documentRes ? `<ofd:DocumentRes>${documentRes}</ofd:DocumentRes>` : '';
  const pageEls = pages.map((p) => `<ofd:Page ID="${p.id}"${p.baseLoc !== null && p.baseLoc !== undefined ? ` BaseLoc="${p.baseLoc}"` : ''}/>`).join('');
  const marks = bookmarks ? bookmarksXml(bookmarks) : '';
  return `<?xml version="1.0" encoding="UTF-8"?><ofd:Document xmlns:ofd="${NS}"><ofd:CommonData><ofd:MaxUnitID>1000</ofd:MaxUnitID>${area}${pub}${docRes}${commonExtra}</ofd:CommonData><ofd:Pages>${pageEls}</ofd:Pages>${marks}${rootExtra}</ofd:Document>`;
}

/**
 * A whole package from a few parts.
 *   pages:   page content texts (pageXml(...)), one per page; page i gets ID i + 1
 *   fonts:   [{ id, name, data (bytes, optional), file (optional name under Res) }]
 *   images:  { id: bytes | { file, data } }  (public media under Res; default file image_{id}.png)
 *   docImages: the same for the document resource file
 *   box, bookmarks, docInfo, signatures, commonExtra, rootExtra: see documentXml / ofdXml
 *   publicExtra: raw XML added to the public resource file (ColorSpaces, DrawParams, …)
 *   files:   extra or replacing entries { name: content } (null removes an entry)
 *   method:  0 (stored) or 8 (DEFLATE, default)
 */
export function ofdFixture({ pages = [pageXml()], fonts = [], images = {}, docImages = {}, box, bookmarks, docInfo, signatures, commonExtra, rootExtra, publicExtra = '', files = {}, method = 8, comment } = {}) {
  const out = {};
  const media = (map) => Object.entries(map).map(([id, v]) => {
    const { file, data } = v instanceof Uint8Array || typeof v === 'string' ? { file: `image_${id}.png`, data: v } : v;
    out[`Doc_0/Res/${file}`] = data;
    return { id, file };
  });
  const fontDecls = fonts.map((f) => {
    const file = f.file ?? (f.data ? `font_${f.id}.ttf` : undefined);
    if (f.data) out[`Doc_0/Res/${file}`] = f.data;
    return { id: f.id, name: f.name, file };
  });
  out['OFD.xml'] = ofdXml({ docInfo, signatures });
  out['Doc_0/Document.xml'] = documentXml({
    pages: pages.map((_, i) => ({ id: i + 1, baseLoc: `Pages/Page_${i}/Content.xml` })),
    box, bookmarks, commonExtra, rootExtra,
  });
  out['Doc_0/PublicRes.xml'] = resXml({ fonts: fontDecls, media: media(images), extra: publicExtra });
  out['Doc_0/DocumentRes.xml'] = resXml({ media: media(docImages) });
  pages.forEach((p, i) => { out[`Doc_0/Pages/Page_${i}/Content.xml`] = p; });
  for (const [name, data] of Object.entries(files)) {
    if (data === null) delete out[name];
    else out[name] = data;
  }
  return ofdPackage(out, { method, comment });
}

/** Offsets of the central directory records of a ZIP written by writeZip. */
export function centralRecordOffsets(zip) {
  const buf = Buffer.from(zip);
  const eocd = buf.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  const count = buf.readUInt16LE(eocd + 10);
  let pos = buf.readUInt32LE(eocd + 16);
  const out = [];
  for (let i = 0; i < count; i++) {
    out.push(pos);
    pos += 46 + buf.readUInt16LE(pos + 28) + buf.readUInt16LE(pos + 30) + buf.readUInt16LE(pos + 32);
  }
  return out;
}

/** A copy of the archive whose central record `index` (0-based) has a broken signature. */
export function breakCentralRecord(zip, index) {
  const buf = Buffer.from(zip);
  buf.writeUInt32LE(0xdeadbeef, centralRecordOffsets(buf)[index]);
  return buf;
}

/** The bytes of a 1 × 1 PNG of the given colour (for image fixtures). */
export function tinyPng([r, g, b] = [255, 0, 0]) {
  return pngOf(1, 1, () => [r, g, b]);
}

/** A small RGB PNG: pixel(x, y) → [r, g, b]. */
export function pngOf(w, h, pixel) {
  const raw = Buffer.alloc((w * 3 + 1) * h);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) raw.set(pixel(x, y), y * (w * 3 + 1) + 1 + x * 3);
  }
  return pngChunks(w, h, deflateSync(raw));
}

/** A PNG whose header declares w × h pixels over a few bytes of image data (a decompression bomb's shape). */
export function declaredPng(w, h) {
  return pngChunks(w, h, deflateSync(Buffer.alloc(64)));
}

function pngChunks(w, h, idat) {
  const chunk = (type, data) => {
    const len = Buffer.alloc(4); len.writeUInt32BE(data.length);
    const td = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const crc = Buffer.alloc(4); crc.writeUInt32BE(crc32Of(td));
    return Buffer.concat([len, td, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0); ihdr.writeUInt32BE(h, 4); ihdr[8] = 8; ihdr[9] = 2;
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr), chunk('IDAT', idat), chunk('IEND', Buffer.alloc(0))]);
}


// DER encoding, enough to write seal structures for tests.
function derLength(n) {
  if (n < 0x80) return Buffer.from([n]);
  const bytes = [];
  for (let v = n; v > 0; v = Math.floor(v / 256)) bytes.unshift(v & 0xff);
  return Buffer.from([0x80 | bytes.length, ...bytes]);
}
export const der = {
  tlv: (tag, content) => Buffer.concat([Buffer.from([tag]), derLength(content.length), Buffer.from(content)]),
  seq: (...items) => der.tlv(0x30, Buffer.concat(items)),
  int: (n) => der.tlv(0x02, Buffer.from([n & 0x7f])),
  ia5: (s) => der.tlv(0x16, Buffer.from(s, 'latin1')),
  utf8: (s) => der.tlv(0x0c, Buffer.from(s, 'utf8')),
  octets: (b) => der.tlv(0x04, Buffer.from(b)),
  bits: (b) => der.tlv(0x03, Buffer.concat([Buffer.from([0]), Buffer.from(b)])),
  oid: () => der.tlv(0x06, Buffer.from([0x2a, 0x81, 0x1c, 0xcf, 0x55, 0x01, 0x83, 0x75])),
  time: () => der.tlv(0x18, Buffer.from('20240101000000Z')),
};

/** A seal signature value of version 1 or 4 carrying a picture of the given type. */
export function sesSignature({ version = 4, type = 'png', data }) {
  const picture = der.seq(der.ia5(type), der.octets(data), der.int(40), der.int(40));
  const property = der.seq(der.int(1), der.utf8('测试章'), der.int(1), der.seq(der.octets([1, 2, 3])), der.time(), der.time(), der.time());
  const sealInfo = der.seq(der.seq(der.ia5('ES'), der.int(version), der.ia5('v')), der.ia5('seal-1'), property, picture);
  if (version === 1) {
    const seal = der.seq(sealInfo, der.seq(der.octets([9, 9]), der.oid(), der.bits([7])));
    const tbs = der.seq(der.int(1), seal, der.bits([1]), der.bits([2]), der.ia5('p'), der.octets([3]), der.oid());
    return der.seq(tbs, der.bits([4]));
  }
  const seal = der.seq(sealInfo, der.octets([9, 9]), der.oid(), der.bits([7]));
  const tbs = der.seq(der.int(4), seal, der.time(), der.bits([2]), der.ia5('p'));
  return der.seq(tbs, der.octets([3]), der.oid(), der.bits([4]));
}

/** Signature files for ofdFixture: one signature whose stamps are [{ page, box, clip }]. */
export function signatureFiles({ value, stamps, seal }) {
  const stampXml = stamps.map((s, i) => `<ofd:StampAnnot ID="${i + 1}" PageRef="${s.page}" Boundary="${s.box}"${s.clip ? ` Clip="${s.clip}"` : ''}/>`).join('');
  return {
    'Doc_0/Signs/Signatures.xml': `<?xml version="1.0" encoding="UTF-8"?><ofd:Signatures xmlns:ofd="${NS}"><ofd:Signature ID="1" BaseLoc="Sign_0/Signature.xml"/></ofd:Signatures>`,
    'Doc_0/Signs/Sign_0/Signature.xml': `<?xml version="1.0" encoding="UTF-8"?><ofd:Signature xmlns:ofd="${NS}"><ofd:SignedInfo>${seal ? `<ofd:Seal><ofd:BaseLoc>${seal}</ofd:BaseLoc></ofd:Seal>` : ''}${stampXml}</ofd:SignedInfo><ofd:SignedValue>SignedValue.dat</ofd:SignedValue></ofd:Signature>`,
    'Doc_0/Signs/Sign_0/SignedValue.dat': value,
  };
}
