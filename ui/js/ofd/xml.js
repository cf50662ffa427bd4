// XML access helpers of the OFD engine: parsing, lookup by local name, lenient numbers
// and package paths. Only parseXml needs the web platform; the rest are pure.

import { LIMITS } from '../limits.js';
import { cutDeepElements } from './xml-depth.js';

// The web view reports a malformed text with a parsererror element at the top of the
// result (as the root, as its first child, or inside an HTML wrapper); looking only there
// keeps a well-formed document from being searched whole.
function parserError(doc) {
  const root = doc.documentElement;
  if (!root) return undefined;
  if (root.localName === 'parsererror') return root;
  if (root.firstElementChild?.localName === 'parsererror') return root.firstElementChild;
  if (root.localName === 'html') return root.getElementsByTagName('parsererror')[0];
  return undefined;
}

// Parsed documents that lost elements nested too deep: { depth, parts }.
const trimmed = new WeakMap();

/**
 * What was left out of a parsed document (or the document of a node) because it nested
 * deeper than LIMITS.xmlDepth: { depth (the deepest level kept), parts (local names of the
 * root's children that lost something) }, or undefined when nothing was.
 */
export function truncation(node) {
  const doc = node?.nodeType === 9 ? node : node?.ownerDocument;
  return doc ? trimmed.get(doc) : undefined;
}

function reportError(err, name) {
  // Chromium wraps the description in headings; its own lines are in the div.
  const detail = ((err.querySelector?.('div') || err).textContent || '').replace(/\s+/g, ' ').trim();
  console.warn('XML 解析失败', name, detail.slice(0, 300));
  const at = /line (\d+) at column (\d+)/.exec(detail);
  return new Error(`XML 结构错误：${name ? `${name} ` : ''}${at ? `第 ${at[1]} 行第 ${at[2]} 列` : '内容不是有效的 XML'}`);
}

/**
 * The document of a text whose elements nest too deep for the parser: without them when
 * `trimDeep`, else a failure that says so. Undefined when depth is not what went wrong.
 */
function parseTooDeep(text, name, trimDeep) {
  const cut = cutDeepElements(text, LIMITS.xmlDepth);
  if (!cut) return undefined;
  const doc = new DOMParser().parseFromString(cut.text, 'application/xml');
  if (parserError(doc)) return undefined;
  if (!trimDeep) throw new Error(`XML 结构错误：${name ? `${name} ` : ''}层级过深，超过 ${LIMITS.xmlDepth} 层`);
  trimmed.set(doc, { depth: LIMITS.xmlDepth, parts: cut.parts });
  console.warn('XML 层级过深，已省略', name, `第 ${LIMITS.xmlDepth} 层以下`, cut.parts.join(' '));
  return doc;
}

/**
 * Parses namespace-aware XML; fails with "XML 结构错误：", the part's name and where the
 * parser stopped. The parser's own (English) description goes to the console. Elements
 * nested deeper than LIMITS.xmlDepth in a text the parser refuses for it are left out when
 * `trimDeep` (see `truncation`), else the failure says the part nests too deep.
 */
export function parseXml(text, name = '', { trimDeep = false } = {}) {
  const doc = new DOMParser().parseFromString(text, 'application/xml');
  const err = parserError(doc);
  if (!err) return doc;
  const short = parseTooDeep(text, name, trimDeep);
  if (short) return short;
  throw reportError(err, name);
}

/** The parsed document, or undefined (nothing logged) when the text is not well-formed XML. */
export function parseXmlQuietly(text) {
  const doc = new DOMParser().parseFromString(text, 'application/xml');
  return parserError(doc) ? undefined : doc;
}

/** First direct child element with the local name, or undefined. */
export function first(el, name) {
  if (!el) return undefined;
  for (let c = el.firstElementChild; c; c = c.nextElementSibling) {
    if (c.localName === name) return c;
  }
  return undefined;
}

/** The direct child elements with the local name. */
export function children(el, name) {
  const out = [];
  for (let c = el?.firstElementChild; c; c = c.nextElementSibling) if (c.localName === name) out.push(c);
  return out;
}

/** Every descendant element with the local name, in document order. */
export function collect(el, name) {
  if (!el) return [];
  return Array.from(el.getElementsByTagNameNS('*', name));
}

/** All text below the element, trimmed. */
export function deepText(el) {
  return el ? (el.textContent || '').trim() : '';
}

/** The attribute's value as written, or undefined. */
export function attr(el, name) {
  if (!el || !el.hasAttribute(name)) return undefined;
  return el.getAttribute(name);
}

/** The leading decimal number of a value, or the default. */
export function num(value, dflt) {
  if (value === undefined || value === null || value === '') return dflt;
  const m = /^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)/.exec(String(value));
  if (!m) return dflt;
  const v = Number(m[1]);
  return Number.isFinite(v) ? v : dflt;
}

/** The numbers of a list cut at white space and commas; undefined when the count differs. */
export function nums(value, count) {
  if (value === undefined || value === null || value === '') return undefined;
  const trimmed = String(value).trim();
  const out = [];
  for (const piece of trimmed.split(/[\s,]+/)) {
    const v = num(piece, NaN);
    if (Number.isFinite(v)) out.push(v);
  }
  if (count !== undefined && out.length !== count) return undefined;
  return out;
}

/** A box { x, y, w, h } from four numbers, or undefined. */
export function parseBox(value) {
  const v = nums(value, 4);
  return v ? { x: v[0], y: v[1], w: v[2], h: v[3] } : undefined;
}

/** Everything before the last "/", or empty text. */
export function dirOf(path) {
  const i = String(path).lastIndexOf('/');
  return i < 0 ? '' : String(path).slice(0, i);
}

// A relative path with nothing to resolve: no backslash, no "." or ".." segment, no
// empty segment, no white space at its ends.
const PLAIN_PATH = /^(?![\s/])(?!.*(?:\\|\/\/|(?:^|\/)\.\.?(?:\/|$)))(?:.*\S)?$/;
const isPlain = (path) => typeof path === 'string' && PLAIN_PATH.test(path) && !path.endsWith('/');

/** A package path from a base directory and a relative path. */
export function resolvePath(base, rel) {
  if (rel === undefined || rel === null || rel === '') return '';
  if (isPlain(rel) && (!base || isPlain(base))) return base ? `${base}/${rel}` : rel;
  const r = String(rel).replace(/\\/g, '/').trim();
  if (r.startsWith('/')) return r.slice(1);
  const kept = [];
  const segments = [...(base ? String(base).split('/') : []), ...r.split('/')];
  for (const s of segments) {
    if (s === '' || s === '.') continue;
    if (s === '..') kept.pop();
    else kept.push(s);
  }
  return kept.join('/');
}
