// Text elements of the page drawing as PDF text: every character placed where the drawing
// puts it, in the face that draws it (the document's embedded font, else a system font),
// with the document's own characters kept for extraction. A drawn text whose transparent
// copy carries the real characters (glyphs drawn by ID) takes its characters from the copy.
import { multiply } from './matrix.js';
import { matrixText } from './pdf-values.js';
import { paintOf, rgbOps } from './style.js';
import { hex4 } from './pdf-values.js';
import { Unsayable } from './unsayable.js';
import { glyphIn } from './fonts/font-set.js';

const numbers = (text) => String(text ?? '').trim().split(/[\s,]+/).filter(Boolean).map(Number).filter(Number.isFinite);

/** The characters of a text element with the x, y and rotation given to each, in order. */
export function textChars(el) {
  const out = [];
  const walk = (node, inherited) => {
    const own = node.nodeType === 1 ? {
      xs: node.hasAttribute('x') ? numbers(node.getAttribute('x')) : null,
      ys: node.hasAttribute('y') ? numbers(node.getAttribute('y')) : null,
      rs: node.hasAttribute('rotate') ? numbers(node.getAttribute('rotate')) : null,
    } : null;
    const at = { xs: own?.xs ?? null, ys: own?.ys ?? null, rs: own?.rs ?? inherited.rs, k: 0 };
    for (const child of node.childNodes) {
      if (child.nodeType === 3) {
        for (const ch of child.data) {
          const k = at.k++;
          out.push({ ch, x: at.xs?.[k], y: at.ys?.[k], r: at.rs ? at.rs[Math.min(k, at.rs.length - 1)] : 0 });
        }
      } else if (child.nodeType === 1 && child.localName === 'tspan') {
        walk(child, at);
      }
    }
  };
  walk(el, { rs: null });
  return out;
}

const BOLD = /^(bold|bolder|[6-9]00)$/;

function fontSize(style) {
  const v = parseFloat(style['font-size']);
  return Number.isFinite(v) && v > 0 ? v : 16;
}

/** The glyph of a character and the font drawing it, or null when no font has it. */
function glyphFor(candidates, cp) {
  for (const font of candidates) {
    const g = glyphIn(font, cp);
    if (g) return { font, g };
  }
  return null;
}

function renderState(ctx, st, size) {
  const fill = paintOf(st.style, 'fill', ctx.root);
  const stroke = paintOf(st.style, 'stroke', ctx.root);
  if (fill?.gradient || stroke?.gradient) throw new Unsayable('渐变文字');
  const bold = BOLD.test(String(st.style['font-weight'] ?? ''));
  const ops = [];
  const fillA = (fill?.alpha ?? 1) * st.alpha;
  const strokeA = (stroke?.alpha ?? fill?.alpha ?? 1) * st.alpha;
  if (fill || stroke) {
    if (fillA < 1 || strokeA < 1) ops.push(`/${ctx.res.alpha(fillA, strokeA)} gs`);
  }
  if (fill) ops.push(rgbOps(fill.rgb, 'rg'));
  let mode = fill ? 0 : 3;
  if (stroke) {
    ops.push(rgbOps(stroke.rgb, 'RG'), `${parseFloat(st.style['stroke-width']) || 0.05} w`);
    mode = fill ? 2 : 1;
  } else if (bold && fill) {
    // The drawing's bold comes from a face without a bold form: thickened strokes.
    ops.push(rgbOps(fill.rgb, 'RG'), `${(size * 0.025).toFixed(4)} w`);
    mode = 2;
  }
  ops.push(`${mode} Tr`);
  return ops;
}

/** Draws a text element; its transparent copy of real characters is read, not drawn. */
export async function drawText(el, ctx, st) {
  if (el.hasAttribute('data-text-copy')) return;
  const chars = textChars(el);
  if (!chars.length) return;
  const copy = el.nextElementSibling?.hasAttribute('data-text-copy') ? textChars(el.nextElementSibling) : null;
  const size = fontSize(st.style);
  const italic = /italic|oblique/.test(String(st.style['font-style'] ?? ''));
  const candidates = await ctx.fonts.candidates(st.style['font-family'], el.textContent);
  const ops = ['q', ...renderState(ctx, st, size), 'BT'];
  let current = null;
  let x = 0;
  let y = 0;
  for (let i = 0; i < chars.length; i++) {
    const c = chars[i];
    x = c.x ?? x;
    y = c.y ?? y;
    const cp = c.ch.codePointAt(0);
    const blank = /\s/.test(c.ch);
    const hit = glyphFor(candidates, cp) ?? (blank ? null : glyphFor(await ctx.fonts.standInFor(c.ch), cp));
    if (!hit) {
      if (blank) { x += size / 4; continue; }
      throw new Unsayable(`没有可用字体的字符 ${c.ch}`);
    }
    if (hit.font !== current) {
      current = hit.font;
      ops.push(`/${ctx.res.font(current)} 1 Tf`);
    }
    const code = ctx.fonts.use(current, hit.g, copy?.[i]?.ch ?? c.ch);
    let m = [size, 0, 0, -size, 0, 0];
    if (italic) m = multiply(m, [1, 0, 0.2, 1, 0, 0]);
    if (c.r) {
      const r = (c.r * Math.PI) / 180;
      m = multiply([Math.cos(r), Math.sin(r), -Math.sin(r), Math.cos(r), 0, 0], m);
    }
    m[4] = x;
    m[5] = y;
    ops.push(`${matrixText(m)} Tm <${hex4(code)}> Tj`);
    x += (current.face.advance(hit.g) * size) / 1000;
  }
  ops.push('ET', 'Q');
  ctx.ops.push(...ops);
}
