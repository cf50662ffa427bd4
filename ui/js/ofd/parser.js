// Turns the bytes of an OFD package into a Document: entry file, document root, page
// size, resources, page list and outline; the embedded fonts are loaded last.

import { openZip } from '../zip.js';
import { loadFonts } from './fonts.js';
import { addResources, emptyResources, readTemplates } from './resources.js';
import { pageBoxSides, readPageAreas } from './areas.js';
import { parseDocumentRoot } from './page-list.js';
import { readDocInfo } from './doc-info.js';
import { attr, collect, deepText, dirOf, first, parseXml, resolvePath, truncation } from './xml.js';

const DEFAULT_ROOT = 'Doc_0/Document.xml';

/** Page size in millimetres from a PhysicalBox text: a missing or unusable side is A4's. */
export function pageSizeOf(boxText, fallback = { w: 210, h: 297 }) {
  const sides = pageBoxSides(boxText, '文档');
  return { w: sides?.w ?? fallback.w, h: sides?.h ?? fallback.h };
}

const OUTLINE_PARTS = new Set(['Outlines', 'Bookmarks']);

/** What the reader says of a part that lost elements nested too deep, or undefined. */
function trimmedNote(root, path) {
  const cut = truncation(root);
  if (!cut) return undefined;
  // The outline's first level is the third of Document.xml (Document, Outlines, OutlineElem).
  if (cut.parts.some((part) => OUTLINE_PARTS.has(part))) return `目录层级过深，已省略第 ${cut.depth - 2} 层以下的部分`;
  return `${path} 层级过深，已省略第 ${cut.depth} 层以下的部分`;
}

/** Reads one resource file; yields { root, base } or undefined when it is missing or empty. */
export async function readResFile(zip, path) {
  const text = await zip.text(path);
  if (!text) return undefined;
  const root = parseXml(text, path, { trimDeep: true }).documentElement;
  const base = resolvePath(dirOf(path), attr(root, 'BaseLoc') || '');
  // Without a BaseLoc, a file is looked for beside the resource file first, then from the root.
  const locate = (rel) => {
    const fromBase = resolvePath(base, rel);
    if (base || !fromBase) return fromBase;
    const beside = resolvePath(dirOf(path), rel);
    return beside !== fromBase && zip.has?.(beside) ? beside : fromBase;
  };
  return { root, base, locate };
}

function addMedia(res, images) {
  for (const m of collect(res.root, 'MultiMedia')) {
    const file = first(m, 'MediaFile');
    if (file) images.set(attr(m, 'ID'), res.locate(deepText(file)));
  }
}

// Each Document read gets its own number, which its font families carry: the faces of every
// open Document stay in the page side by side, and none draws with another's face.
let documentsRead = 0;

/** The family a font of the Document is drawn with: the font ID, then the Document's number. */
function fontFamily(id, documentNumber) {
  return `ofd-f${id}-d${documentNumber}`;
}

function addFonts(res, fonts, documentNumber) {
  for (const f of collect(res.root, 'Font')) {
    const id = attr(f, 'ID');
    const fileEl = first(f, 'FontFile');
    const file = fileEl ? res.locate(deepText(fileEl)) : undefined;
    fonts.set(id, { id, name: attr(f, 'FontName') || '', file: file || undefined, family: fontFamily(id, documentNumber), embedded: false });
  }
}

function readPages(refs, rootDir) {
  const pages = [];
  for (const { id, loc } of refs) if (loc) pages.push({ id, path: resolvePath(rootDir, loc) });
  return pages;
}

function missingEntryFile(zip) {
  if (zip.damaged && !zip.has('OFD.xml')) return 'ZIP 目录已损坏，找不到 OFD.xml';
  return '缺少 OFD.xml，不是标准 OFD 文件';
}

/**
 * Reads an OFD package into a Document without loading its fonts: the structure that
 * `parseOfd` completes, and all that a seal drawn from an embedded OFD needs.
 */
export async function readOfd(buffer) {
  const zip = await openZip(buffer);
  const ofdText = await zip.text('OFD.xml');
  if (!ofdText) throw new Error(missingEntryFile(zip));
  const ofdRoot = parseXml(ofdText, 'OFD.xml').documentElement;
  const body = collect(ofdRoot, 'DocBody')[0];
  if (!body) throw new Error('OFD.xml 中缺少 DocBody');
  const docInfo = readDocInfo(body, ofdRoot);

  const rootPath = resolvePath('', deepText(first(body, 'DocRoot')) || DEFAULT_ROOT);
  const rootText = await zip.text(rootPath);
  if (!rootText) throw new Error(`缺少文档根对象：${rootPath}`);
  const { root, refs, outlineParts } = parseDocumentRoot(rootText, rootPath);
  const notes = [trimmedNote(root, rootPath)];
  const rootDir = dirOf(rootPath);
  const common = first(root, 'CommonData');
  const size = pageSizeOf(deepText(first(first(common, 'PageArea'), 'PhysicalBox')));

  const documentNumber = ++documentsRead;
  const fonts = new Map();
  const images = new Map();
  const resources = emptyResources();
  const publicRes = deepText(first(common, 'PublicRes'));
  if (publicRes) {
    const res = await readResFile(zip, resolvePath(rootDir, publicRes));
    notes.push(trimmedNote(res?.root, resolvePath(rootDir, publicRes)));
    if (res) { addFonts(res, fonts, documentNumber); addMedia(res, images); addResources(res, resources); }
  }
  const documentRes = deepText(first(common, 'DocumentRes'));
  if (documentRes) {
    const res = await readResFile(zip, resolvePath(rootDir, documentRes));
    notes.push(trimmedNote(res?.root, resolvePath(rootDir, documentRes)));
    if (res) { addMedia(res, images); addResources(res, resources); }
  }

  const pages = readPages(refs, rootDir);
  if (pages.length === 0) throw new Error('文档中没有页面');

  return {
    zip,
    docInfo,
    pageW: size.w,
    pageH: size.h,
    pages,
    // the outline's texts, read when first asked for (outlines.js)
    outlineParts,
    fonts,
    images,
    fontWarnings: new Set(),
    // what was left out of the document as a whole, for the reader
    notes: notes.filter(Boolean),
    fontBytes: new Map(),
    imageURLCache: new Map(),
    resources,
    templates: readTemplates(common, rootDir),
    annotationsPath: resolvePath(rootDir, deepText(first(root, 'Annotations'))),
    signaturesPath: resolvePath('', deepText(first(body, 'Signatures'))),
  };
}

/** Opens an OFD package; yields its Document once its fonts are loaded or given up. */
export async function parseOfd(buffer) {
  const doc = await readOfd(buffer);
  await Promise.all([readPageAreas(doc), loadFonts(doc)]);
  return doc;
}
