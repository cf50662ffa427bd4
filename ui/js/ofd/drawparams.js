// Drawing parameters: DrawParam resources (with Relative inheritance) applied from layers
// and objects. An object's own attributes and colours always win over inherited ones.

import { attr, first, num } from './xml.js';
import { dashArray } from './objects.js';

const FIELDS = ['lineWidth', 'cap', 'join', 'dash', 'miter', 'fill', 'stroke'];

function ownParams(el) {
  const p = {};
  const width = attr(el, 'LineWidth');
  if (width !== undefined && Number.isFinite(num(width, NaN))) p.lineWidth = num(width, NaN);
  if (attr(el, 'Cap')) p.cap = attr(el, 'Cap').toLowerCase();
  if (attr(el, 'Join')) p.join = attr(el, 'Join').toLowerCase();
  if (attr(el, 'DashPattern') !== undefined) p.dash = dashArray(attr(el, 'DashPattern')) ?? null;
  const miter = num(attr(el, 'MiterLimit'), NaN);
  if (Number.isFinite(miter) && miter > 0) p.miter = miter;
  if (first(el, 'FillColor')) p.fill = first(el, 'FillColor');
  if (first(el, 'StrokeColor')) p.stroke = first(el, 'StrokeColor');
  return p;
}

/**
 * Notes a DrawParam reference that cannot be followed, however many objects carry it. A
 * missing resource loses nothing (ordinary invoices refer to one that was never written):
 * one debug line per Document. A cycle is a fault: one line per reference.
 */
function noteBadDrawParam(doc, id, message, missing = false) {
  const noted = doc.drawParamNoted || (doc.drawParamNoted = new Set());
  const key = missing ? 'missing' : id;
  if (noted.has(key)) return;
  noted.add(key);
  if (missing) console.debug('DrawParam', message);
  else console.error('对象渲染失败', 'DrawParam', message);
}

/**
 * The parameters of one DrawParam resource, its Relative chain included; fails for a bad ID.
 * A chain that comes back to a resource already in it stops there.
 */
export function drawParamOf(doc, id, seen = new Set()) {
  const cache = doc.drawParamCache || (doc.drawParamCache = new Map());
  if (cache.has(id)) return cache.get(id);
  const el = doc.resources?.drawParams.get(id);
  if (!el) throw Object.assign(new Error(`绘制参数不存在：${id}`), { missingDrawParam: true });
  seen.add(id);
  const relative = attr(el, 'Relative');
  let base = {};
  if (relative !== undefined && relative !== '') {
    if (seen.has(relative)) noteBadDrawParam(doc, relative, `绘制参数循环引用：${relative}`);
    else base = relativeParams(doc, relative, seen);
  }
  const params = { ...base, ...ownParams(el) };
  cache.set(id, params);
  return params;
}

function relativeParams(doc, id, seen) {
  try {
    return drawParamOf(doc, id, seen);
  } catch (err) {
    noteBadDrawParam(doc, id, String(err?.message ?? err), err?.missingDrawParam);
    return {};
  }
}

/**
 * The inherited parameters inside an element carrying a DrawParam attribute: its resource
 * laid over what the element inherits. A bad reference is noted and ignored.
 */
export function inheritDrawParam(el, rc, inherited) {
  const id = attr(el, 'DrawParam');
  if (id === undefined || id === '') return inherited;
  // Below a DrawParam reference, resolvable or not, paths take the default stroke.
  const under = { ...inherited, viaDrawParam: true };
  try {
    const params = drawParamOf(rc.doc, id);
    const out = under;
    for (const k of FIELDS) if (params[k] !== undefined) out[k] = params[k];
    return out;
  } catch (err) {
    noteBadDrawParam(rc.doc, id, String(err?.message ?? err), err?.missingDrawParam);
    return under;
  }
}
