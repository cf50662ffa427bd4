// Template pages drawn under (Background) or over (Foreground) a page's own content.

import { noteTrimmed } from './budget.js';
import { drawChildren } from './content.js';
import { attr, parseXml } from './xml.js';
import { isAbort } from '../engine/interface.js';

/** The page's Template references of one layer order, in the order they are written. */
export function templateRefs(pageRoot, doc, order) {
  const refs = [];
  for (let el = pageRoot.firstElementChild; el; el = el.nextElementSibling) {
    if (el.localName !== 'Template') continue;
    const id = attr(el, 'TemplateID');
    const zOrder = attr(el, 'ZOrder') || doc.templates?.get(id)?.zOrder || 'Background';
    if ((zOrder === 'Foreground') === (order === 'Foreground')) refs.push(id);
  }
  return refs;
}

export async function templateRoot(doc, id) {
  const tpl = doc.templates?.get(id);
  if (!tpl) throw new Error(`模板页不存在：${id}`);
  const cache = doc.templateCache || (doc.templateCache = new Map());
  if (!cache.has(tpl.path)) {
    const text = await doc.zip.text(tpl.path);
    if (!text) throw new Error(`模板页内容缺失：${tpl.path}`);
    cache.set(tpl.path, parseXml(text, tpl.path, { trimDeep: true }).documentElement);
  }
  return cache.get(tpl.path);
}

/** Draws the templates of one order; a template that cannot be read is logged and skipped. */
export async function drawTemplates(pageRoot, rc, container, order) {
  for (const id of templateRefs(pageRoot, rc.doc, order)) {
    try {
      const root = await templateRoot(rc.doc, id);
      noteTrimmed(rc, root);
      await drawChildren(root, rc, container);
    } catch (err) {
      if (isAbort(err)) throw err;
      console.error('对象渲染失败', 'Template', String(err?.message ?? err));
    }
  }
}
