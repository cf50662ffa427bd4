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
 * files: { name: string|bytes } or [{ name, data, method?, rawName?, methodField? }] (an array
 * allows duplicate names and per-entry methods). options: { method: 0|8 (default 8), comment }.
 */
export function ofdPackage(files, { method = 8, comment = '' } = {}) {
  const entries = Array.isArray(files)
    ? files.map((e) => ({ method, ...e }))
    : Object.entries(files).map(([name, data]) => ({ name, data, method }));
  return writeZip(entries, { comment });
}

/** OFD.xml naming a document root; docRoot null leaves DocRoot out. */
export function ofdXml({ docRoot = 'Doc_0/Document.xml', docInfo = '', bodies = 1 } = {}) {
  const root = docRoot === null ? '' : `<ofd:DocRoot>${docRoot}</ofd:DocRoot>`;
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
 *   box, bookmarks, docInfo, commonExtra, rootExtra: see documentXml / ofdXml
 *   files:   extra or replacing entries { name: content } (null removes an entry)
 *   method:  0 (stored) or 8 (DEFLATE, default)
 */
export function ofdFixture({ pages = [pageXml()], fonts = [], images = {}, docImages = {}, box, bookmarks, docInfo, commonExtra, rootExtra, files = {}, method = 8, comment } = {}) {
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
  out['OFD.xml'] = ofdXml({ docInfo });
  out['Doc_0/Document.xml'] = documentXml({
    pages: pages.map((_, i) => ({ id: i + 1, baseLoc: `Pages/Page_${i}/Content.xml` })),
    box, bookmarks, commonExtra, rootExtra,
  });
  out['Doc_0/PublicRes.xml'] = resXml({ fonts: fontDecls, media: media(images) });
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
  const chunk = (type, data) => {
    const len = Buffer.alloc(4); len.writeUInt32BE(data.length);
    const td = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const crc = Buffer.alloc(4); crc.writeUInt32BE(crc32Of(td));
    return Buffer.concat([len, td, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0); ihdr.writeUInt32BE(h, 4); ihdr[8] = 8; ihdr[9] = 2;
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr), chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

