// Walks a page drawing made by the OFD renderer (SVG in millimetres) and says the same in
// PDF content operators: groups with their transforms, opacity and clips, paths, images,
// text and nested drawings (seals). Anything it cannot say throws Unsayable.
import { isIdentity, multiply, parseTransform } from './matrix.js';
import { matrixText, n } from './pdf-values.js';
import { pathOps } from './svg-path.js';
import { drawText } from './text-draw.js';
import { inheritStyle, paintOf, rgbOps, strokeStateOps, strokeWidthOf } from './style.js';
import { paintUrl } from './colors.js';
import { shadingOf } from './shadings.js';
import { Unsayable } from './unsayable.js';

const SKIPPED = new Set(['defs', 'style', 'title', 'desc', 'metadata', 'clipPath', 'mask', 'linearGradient', 'radialGradient', 'pattern', 'symbol']);

const num = (el, key, fallback = 0) => {
  const v = parseFloat(el.getAttribute(key));
  return Number.isFinite(v) ? v : fallback;
};

function lookup(ctx, ref) {
  const id = paintUrl(ref);
  return id ? ctx.root.querySelector(`[id="${CSS.escape(id)}"]`) : null;
}

function rectPath(x, y, w, h, m) {
  return pathOps(`M${x} ${y}H${x + w}V${y + h}H${x}Z`, m);
}

/** Path operators of a shape element (path or rect), mapped through `m`; null for other kinds. */
function shapeOps(el, m) {
  if (el.localName === 'path') return pathOps(el.getAttribute('d'), m);
  if (el.localName === 'rect') return rectPath(num(el, 'x'), num(el, 'y'), num(el, 'width'), num(el, 'height'), m);
  return null;
}

/** Clips to the clipPath a reference names: the union of its shapes. */
function clipOps(ctx, ref) {
  const clip = lookup(ctx, ref);
  if (!clip || clip.localName !== 'clipPath') throw new Unsayable('裁剪路径');
  if ((clip.getAttribute('clipPathUnits') ?? 'userSpaceOnUse') !== 'userSpaceOnUse' || clip.hasAttribute('clip-path')) throw new Unsayable('裁剪路径');
  const base = parseTransform(clip.getAttribute('transform'));
  const ops = [];
  let evenOdd = false;
  const shapes = [...clip.children];
  for (const shape of shapes) {
    const own = parseTransform(shape.getAttribute('transform'));
    const path = own && base ? shapeOps(shape, multiply(base, own)) : null;
    if (!path) throw new Unsayable(`裁剪中的 <${shape.localName}>`);
    ops.push(...path);
    evenOdd = shapes.length === 1 && (shape.getAttribute('clip-rule') ?? clip.getAttribute('clip-rule')) === 'evenodd';
  }
  // An empty clip path hides everything.
  if (!ops.length) ops.push('0 0 m', 'h');
  ops.push(evenOdd ? 'W* n' : 'W n');
  return ops;
}

function alphaState(ctx, fill, stroke) {
  return fill < 1 || stroke < 1 ? [`/${ctx.res.alpha(Math.max(fill, 0), Math.max(stroke, 0))} gs`] : [];
}

/** Fills and strokes a shape given as path operators, with the element's style. */
function paintShape(ctx, st, path) {
  if (!path.length) return;
  const fill = paintOf(st.style, 'fill', ctx.root);
  const width = strokeWidthOf(st.style);
  const stroke = width > 0 ? paintOf(st.style, 'stroke', ctx.root) : null;
  if (stroke?.gradient) throw new Unsayable('渐变描边');
  const evenOdd = st.style['fill-rule'] === 'evenodd';
  const out = ctx.ops;
  if (fill?.gradient) {
    const name = ctx.res.shading(shadingOf(fill.gradient));
    out.push('q', ...alphaState(ctx, st.alpha, 1), ...path, evenOdd ? 'W* n' : 'W n', `/${name} sh`, 'Q');
  }
  const solidFill = fill && !fill.gradient ? fill : null;
  if (!solidFill && !stroke) return;
  out.push('q', ...alphaState(ctx, (solidFill?.alpha ?? 1) * st.alpha, (stroke?.alpha ?? 1) * st.alpha));
  if (solidFill) out.push(rgbOps(solidFill.rgb, 'rg'));
  if (stroke) out.push(rgbOps(stroke.rgb, 'RG'), ...strokeStateOps(st.style));
  out.push(...path);
  if (solidFill && stroke) out.push(evenOdd ? 'B*' : 'B');
  else if (solidFill) out.push(evenOdd ? 'f*' : 'f');
  else out.push('S');
  out.push('Q');
}

async function drawImage(el, ctx, st) {
  const href = el.getAttribute('href') ?? el.getAttributeNS('http://www.w3.org/1999/xlink', 'href');
  if (!href) return;
  const fit = el.getAttribute('preserveAspectRatio') ?? 'xMidYMid meet';
  if (fit.trim() !== 'none') throw new Unsayable('按比例放置的图像');
  let maskHref;
  if (el.hasAttribute('mask')) {
    const mask = lookup(ctx, el.getAttribute('mask'));
    const picture = mask?.children.length === 1 ? mask.firstElementChild : null;
    if (picture?.localName !== 'image' || picture.hasAttribute('transform')) throw new Unsayable('图像蒙版');
    maskHref = picture.getAttribute('href') ?? picture.getAttributeNS('http://www.w3.org/1999/xlink', 'href');
  }
  const ref = await ctx.images.image(href, maskHref);
  if (!ref) return;
  const [x, y, w, h] = [num(el, 'x'), num(el, 'y'), num(el, 'width'), num(el, 'height')];
  if (!(w > 0 && h > 0)) return;
  ctx.ops.push('q', ...alphaState(ctx, st.alpha, st.alpha), `${n(w)} 0 0 ${n(-h)} ${n(x)} ${n(y + h)} cm`, `/${ctx.res.image(ref)} Do`, 'Q');
}

/** The viewport transform of a nested svg element, and its clip. */
function nestedViewport(el) {
  const [x, y, w, h] = [num(el, 'x'), num(el, 'y'), num(el, 'width', NaN), num(el, 'height', NaN)];
  const box = (el.getAttribute('viewBox') ?? '').trim().split(/[\s,]+/).map(Number);
  let m = [1, 0, 0, 1, x, y];
  if (box.length === 4 && box.every(Number.isFinite) && box[2] > 0 && box[3] > 0 && w > 0 && h > 0) {
    let sx = w / box[2];
    let sy = h / box[3];
    const fit = (el.getAttribute('preserveAspectRatio') ?? 'xMidYMid meet').trim();
    let dx = 0;
    let dy = 0;
    if (fit !== 'none') {
      if (!/^xMidYMid( meet)?$/.test(fit)) throw new Unsayable('嵌套画面的比例');
      const s = Math.min(sx, sy);
      dx = (w - box[2] * s) / 2;
      dy = (h - box[3] * s) / 2;
      sx = s;
      sy = s;
    }
    m = [sx, 0, 0, sy, x + dx - box[0] * sx, y + dy - box[1] * sy];
  }
  const clip = w > 0 && h > 0 && el.getAttribute('overflow') !== 'visible' ? rectPath(x, y, w, h) : null;
  return { m, clip };
}

async function drawChildrenOf(el, ctx, st) {
  for (let c = el.firstElementChild; c; c = c.nextElementSibling) await drawNode(c, ctx, st);
}

const DRAWERS = {
  g: drawChildrenOf,
  a: drawChildrenOf,
  path: (el, ctx, st) => paintShape(ctx, st, pathOps(el.getAttribute('d'))),
  rect: (el, ctx, st) => paintShape(ctx, st, rectPath(num(el, 'x'), num(el, 'y'), num(el, 'width'), num(el, 'height'))),
  image: drawImage,
  text: (el, ctx, st) => drawText(el, ctx, st),
  svg: async (el, ctx, st) => {
    const { m, clip } = nestedViewport(el);
    ctx.ops.push('q');
    if (clip) ctx.ops.push(...clip, 'W n');
    ctx.ops.push(`${matrixText(m)} cm`);
    await drawChildrenOf(el, ctx, st);
    ctx.ops.push('Q');
  },
};

/** Draws one element with its transform, opacity and clip. */
export async function drawNode(el, ctx, st) {
  const tag = el.localName;
  if (SKIPPED.has(tag) || el.getAttribute('display') === 'none') return;
  const draw = DRAWERS[tag];
  if (!draw) throw new Unsayable(`<${tag}>`);
  const m = parseTransform(el.getAttribute('transform'));
  if (!m) throw new Unsayable('变换');
  if (el.hasAttribute('mask') && tag !== 'image') throw new Unsayable('蒙版');
  if (el.hasAttribute('filter')) throw new Unsayable('滤镜');
  const opacity = Math.min(Math.max(num(el, 'opacity', 1), 0), 1);
  const clip = el.getAttribute('clip-path');
  const wrapped = !isIdentity(m) || Boolean(clip);
  const style = inheritStyle(st.style, el);
  if (style.visibility === 'hidden' && tag !== 'g') return;
  if (wrapped) {
    ctx.ops.push('q');
    if (!isIdentity(m)) ctx.ops.push(`${matrixText(m)} cm`);
    if (clip && clip !== 'none') ctx.ops.push(...clipOps(ctx, clip));
  }
  await draw(el, ctx, { style, alpha: st.alpha * opacity });
  if (wrapped) ctx.ops.push('Q');
}
