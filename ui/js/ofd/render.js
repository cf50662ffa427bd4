// Draws one page of an OFD Document as an SVG element in millimetre units.

import { buildText } from './text.js';
import { baseTransform, buildImage, buildPath } from './objects.js';
import { parseXml } from './xml.js';
import { plain, svgEl, SVG_NS } from './svg.js';

export const MM2PX = 96 / 25.4;

const OBJECT_KINDS = new Set(['TextObject', 'PathObject', 'ImageObject']);

/** The canvas size and content transform of a W × H page turned by a rotation. */
export function rotationFrame(W, H, rotation = 0) {
  const rot = (((Number(rotation) || 0) % 360) + 360) % 360;
  const turned = rot === 90 || rot === 270;
  const transforms = {
    90: `translate(${plain(H)} 0) rotate(90)`,
    180: `translate(${plain(W)} ${plain(H)}) rotate(180)`,
    270: `translate(0 ${plain(W)}) rotate(270)`,
  };
  return { rot, cw: turned ? H : W, ch: turned ? W : H, transform: transforms[rot] };
}

/** The root svg element with its white sheet, and the container for the content. */
export function pageCanvas(W, H, index, rotation) {
  const f = rotationFrame(W, H, rotation);
  const svg = svgEl('svg', {
    viewBox: `0 0 ${plain(f.cw)} ${plain(f.ch)}`,
    preserveAspectRatio: 'xMidYMid meet',
    xmlns: SVG_NS,
    'data-page': index,
    'data-rotation': f.rot,
    width: f.cw * MM2PX,
    height: f.ch * MM2PX,
    style: 'display:block;width:100%;height:100%',
  });
  svg.appendChild(svgEl('rect', { x: 0, y: 0, width: f.cw, height: f.ch, fill: '#ffffff' }));
  let container = svg;
  if (f.transform) {
    container = svgEl('g', { transform: f.transform });
    svg.appendChild(container);
  }
  return { svg, container };
}

/** The page objects of a content file, in the order of their start tags. */
export function pageObjects(root) {
  return Array.from(root.getElementsByTagNameNS('*', '*')).filter((el) => OBJECT_KINDS.has(el.localName));
}

/** One object's node, or undefined; a failure is logged and skips only this object. */
export async function buildObject(el, rc) {
  try {
    const placed = baseTransform(el);
    if (el.localName === 'TextObject') return buildText(el, rc, placed.transform);
    if (el.localName === 'PathObject') return buildPath(el, placed.transform);
    return await buildImage(el, rc, placed);
  } catch (err) {
    console.error('对象渲染失败', el.localName, String(err?.message ?? err));
    return undefined;
  }
}

/** Reads and parses a page content file. */
export async function readPageXml(doc, path) {
  const text = await doc.zip.text(path);
  if (!text) throw new Error(`页面内容缺失：${path}`);
  return parseXml(text);
}

/** The SVG element of page `index` at a clockwise view rotation (0, 90, 180, 270). */
export async function renderPage(doc, index, rotation = 0) {
  const page = Number.isInteger(index) ? doc.pages[index] : undefined;
  if (!page) throw new Error('页索引越界');
  const xml = await readPageXml(doc, page.path);
  const { svg, container } = pageCanvas(doc.pageW, doc.pageH, index, rotation);
  const rc = { doc };
  for (const el of pageObjects(xml.documentElement)) {
    const node = await buildObject(el, rc);
    if (node) container.appendChild(node);
  }
  return svg;
}
