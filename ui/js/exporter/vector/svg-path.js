// SVG path data (absolute M L H V C S Q T A Z and their relative forms) as PDF path
// operators, each point mapped through a matrix first. Quadratic curves and arcs become
// cubic Bézier curves.
import { applyTo, IDENTITY } from './matrix.js';
import { n } from './pdf-values.js';

const TOKEN = /[MmLlHhVvCcSsQqTtAaZz]|[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/g;
const ARITY = { M: 2, L: 2, H: 1, V: 1, C: 6, S: 4, Q: 4, T: 2, A: 7, Z: 0 };

function tokens(d) {
  return String(d ?? '').match(TOKEN) ?? [];
}

/** Cubic segments of an elliptical arc (SVG's endpoint form), each [c1x c1y c2x c2y x y]. */
export function arcToCubics(x1, y1, rx, ry, phiDeg, large, sweep, x2, y2) {
  if (x1 === x2 && y1 === y2) return [];
  rx = Math.abs(rx);
  ry = Math.abs(ry);
  if (!rx || !ry) return [[x1, y1, x2, y2, x2, y2]];
  const phi = (phiDeg * Math.PI) / 180;
  const cos = Math.cos(phi);
  const sin = Math.sin(phi);
  const dx = (x1 - x2) / 2;
  const dy = (y1 - y2) / 2;
  const xp = cos * dx + sin * dy;
  const yp = -sin * dx + cos * dy;
  const lambda = (xp * xp) / (rx * rx) + (yp * yp) / (ry * ry);
  if (lambda > 1) { rx *= Math.sqrt(lambda); ry *= Math.sqrt(lambda); }
  const num = rx * rx * ry * ry - rx * rx * yp * yp - ry * ry * xp * xp;
  const den = rx * rx * yp * yp + ry * ry * xp * xp;
  let k = Math.sqrt(Math.max(0, num / den));
  if (Boolean(large) === Boolean(sweep)) k = -k;
  const cxp = (k * rx * yp) / ry;
  const cyp = (-k * ry * xp) / rx;
  const cx = cos * cxp - sin * cyp + (x1 + x2) / 2;
  const cy = sin * cxp + cos * cyp + (y1 + y2) / 2;
  const angle = (ux, uy, vx, vy) => Math.atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  const t1 = angle(1, 0, (xp - cxp) / rx, (yp - cyp) / ry);
  let dt = angle((xp - cxp) / rx, (yp - cyp) / ry, (-xp - cxp) / rx, (-yp - cyp) / ry);
  if (!sweep && dt > 0) dt -= 2 * Math.PI;
  if (sweep && dt < 0) dt += 2 * Math.PI;
  const parts = Math.ceil(Math.abs(dt) / (Math.PI / 2));
  const step = dt / parts;
  const alpha = (4 / 3) * Math.tan(step / 4);
  const point = (t) => [cx + rx * Math.cos(t) * cos - ry * Math.sin(t) * sin, cy + rx * Math.cos(t) * sin + ry * Math.sin(t) * cos];
  const slope = (t) => [-rx * Math.sin(t) * cos - ry * Math.cos(t) * sin, -rx * Math.sin(t) * sin + ry * Math.cos(t) * cos];
  const out = [];
  for (let i = 0; i < parts; i++) {
    const a = t1 + i * step;
    const b = a + step;
    const [ax, ay] = point(a);
    const [bx, by] = point(b);
    const [dax, day] = slope(a);
    const [dbx, dby] = slope(b);
    out.push([ax + alpha * dax, ay + alpha * day, bx - alpha * dbx, by - alpha * dby, bx, by]);
  }
  return out;
}

/** PDF path construction operators for path data `d`, points mapped through `m`. */
export function pathOps(d, m = IDENTITY) {
  const t = tokens(d);
  const out = [];
  const pt = (x, y) => { const [px, py] = applyTo(m, x, y); return `${n(px)} ${n(py)}`; };
  let cmd = '';
  let cur = [0, 0];
  let start = [0, 0];
  let lastCtrl = null; // [x, y, kind] of the previous curve's last control point
  for (let i = 0; i < t.length;) {
    if (/[A-Za-z]/.test(t[i])) { cmd = t[i++]; if (cmd === 'Z' || cmd === 'z') { out.push('h'); cur = start; lastCtrl = null; continue; } }
    if (!cmd) { i++; continue; }
    const up = cmd.toUpperCase();
    const count = ARITY[up];
    const v = t.slice(i, i + count).map(Number);
    if (v.length < count || !v.every(Number.isFinite)) break;
    i += count;
    const rel = cmd !== up;
    const [ox, oy] = rel ? cur : [0, 0];
    if (up === 'M') {
      cur = [v[0] + ox, v[1] + oy]; start = cur; out.push(`${pt(...cur)} m`); cmd = rel ? 'l' : 'L'; lastCtrl = null;
    } else if (up === 'L' || up === 'H' || up === 'V') {
      if (up === 'L') cur = [v[0] + ox, v[1] + oy];
      else if (up === 'H') cur = [v[0] + (rel ? cur[0] : 0), cur[1]];
      else cur = [cur[0], v[0] + (rel ? cur[1] : 0)];
      out.push(`${pt(...cur)} l`); lastCtrl = null;
    } else if (up === 'C' || up === 'S') {
      const c1 = up === 'C' ? [v[0] + ox, v[1] + oy] : reflect(lastCtrl, 'C', cur);
      const rest = up === 'C' ? v.slice(2) : v;
      const c2 = [rest[0] + ox, rest[1] + oy];
      const end = [rest[2] + ox, rest[3] + oy];
      out.push(`${pt(...c1)} ${pt(...c2)} ${pt(...end)} c`);
      lastCtrl = [...c2, 'C']; cur = end;
    } else if (up === 'Q' || up === 'T') {
      const q = up === 'Q' ? [v[0] + ox, v[1] + oy] : reflect(lastCtrl, 'Q', cur);
      const end = up === 'Q' ? [v[2] + ox, v[3] + oy] : [v[0] + ox, v[1] + oy];
      const c1 = [cur[0] + (2 / 3) * (q[0] - cur[0]), cur[1] + (2 / 3) * (q[1] - cur[1])];
      const c2 = [end[0] + (2 / 3) * (q[0] - end[0]), end[1] + (2 / 3) * (q[1] - end[1])];
      out.push(`${pt(...c1)} ${pt(...c2)} ${pt(...end)} c`);
      lastCtrl = [...q, 'Q']; cur = end;
    } else if (up === 'A') {
      const end = [v[5] + ox, v[6] + oy];
      for (const c of arcToCubics(cur[0], cur[1], v[0], v[1], v[2], v[3], v[4], end[0], end[1])) {
        out.push(`${pt(c[0], c[1])} ${pt(c[2], c[3])} ${pt(c[4], c[5])} c`);
      }
      cur = end; lastCtrl = null;
    }
  }
  return out;
}

function reflect(last, kind, cur) {
  if (!last || last[2] !== kind) return cur;
  return [2 * cur[0] - last[0], 2 * cur[1] - last[1]];
}
