// Annotations drawn over their page: every visible Annot of the page's annotation files,
// from its Appearance, placed and cut to the appearance's boundary.

import { noteTrimmed } from './budget.js';
import { rectClip } from './clips.js';
import { drawChildren } from './content.js';
import { attr, collect, deepText, dirOf, first, parseBox, parseXml, resolvePath } from './xml.js';
import { plain, svgEl } from './svg.js';
import { isAbort } from '../engine/interface.js';

export async function readXml(doc, path) {
  const text = path ? await doc.zip.text(path) : undefined;
  return text ? parseXml(text, path, { trimDeep: true }).documentElement : undefined;
}

/** Page ID → annotation file paths, read once per Document. */
export function annotationIndex(doc) {
  if (!doc.annotationIndex) {
    doc.annotationIndex = (async () => {
      const index = new Map();
      const root = await readXml(doc, doc.annotationsPath);
      const dir = dirOf(doc.annotationsPath || '');
      for (const page of collect(root, 'Page')) {
        const id = attr(page, 'PageID');
        const file = resolvePath(dir, deepText(first(page, 'FileLoc')));
        if (!file) continue;
        if (!index.has(id)) index.set(id, []);
        index.get(id).push(file);
      }
      return index;
    })();
  }
  return doc.annotationIndex;
}

const isTrue = (v) => (v || '').toLowerCase() === 'true';

export function visible(annot) {
  return (attr(annot, 'Visible') || '').toLowerCase() !== 'false' && !isTrue(attr(annot, 'NoView'));
}

const SEAL_TYPES = new Set(['stamp', 'watermark']);

/**
 * How many visible stamp and watermark annotations draw an image: seals put on the pages as
 * pictures, which prove nothing. A file that cannot be read is said on the console and counts none.
 */
export async function sealPictureCount(doc) {
  if (!doc.annotationsPath) return 0;
  let index;
  try {
    index = await annotationIndex(doc);
  } catch (err) {
    console.warn('注释', String(err?.message ?? err));
    return 0;
  }
  let count = 0;
  for (const file of new Set([...index.values()].flat())) {
    try {
      const root = await readXml(doc, file);
      for (const annot of collect(root, 'Annot')) {
        if (visible(annot) && SEAL_TYPES.has((attr(annot, 'Type') || '').toLowerCase()) && collect(annot, 'ImageObject').length) count++;
      }
    } catch (err) {
      console.warn('注释', file, String(err?.message ?? err));
    }
  }
  return count;
}

async function drawAnnot(annot, rc, container) {
  for (const appearance of collect(annot, 'Appearance')) {
    const box = parseBox(attr(appearance, 'Boundary')) || { x: 0, y: 0, w: 0, h: 0 };
    const g = svgEl('g', { transform: `translate(${plain(box.x)} ${plain(box.y)})` });
    await drawChildren(appearance, rc, g);
    if (!g.firstChild) continue;
    if (box.w > 0 && box.h > 0) g.setAttribute('clip-path', rectClip(rc, 0, 0, box.w, box.h));
    container.appendChild(g);
  }
}

/** Draws the visible annotations of a page; a file or annotation that fails is logged and skipped. */
export async function drawAnnotations(page, rc, container) {
  if (!rc.doc.annotationsPath) return;
  let files;
  try {
    files = (await annotationIndex(rc.doc)).get(page.id) || [];
  } catch (err) {
    console.error('对象渲染失败', 'Annotations', String(err?.message ?? err));
    return;
  }
  for (const file of files) {
    try {
      const root = await readXml(rc.doc, file);
      noteTrimmed(rc, root);
      for (const annot of collect(root, 'Annot')) {
        if (visible(annot)) await drawAnnot(annot, rc, container);
      }
    } catch (err) {
      if (isAbort(err)) throw err;
      console.error('对象渲染失败', 'Annot', String(err?.message ?? err));
    }
  }
}
