// Converts the abbreviated path notation of OFD path objects into SVG path data with
// absolute commands and coordinates written to four decimals. Pure; never fails.

import { bounded, plain } from './svg.js';

const TOKEN = /[A-Za-z]|-?(?:\d+(?:\.\d+)?|\.\d+)(?:[eE][+-]?\d+)?/g;

// Operands per command; `coords` lists the offsets of the coordinate pairs (x, then y),
// which move with the current point for lower-case commands.
const COMMANDS = {
  S: { n: 2, out: 'M', coords: [0] },
  M: { n: 2, out: 'M', coords: [0] },
  L: { n: 2, out: 'L', coords: [0] },
  T: { n: 2, out: 'T', coords: [0] },
  Q: { n: 4, out: 'Q', coords: [0, 2] },
  B: { n: 6, out: 'C', coords: [0, 2, 4] },
  A: { n: 7, out: 'A', coords: [5] },
};

function tokenize(text) {
  return (String(text).match(TOKEN) || []).map((t) => (/^[A-Za-z]$/.test(t) ? { letter: t } : { value: Number(t) }));
}

/** A coordinate with exactly four decimals; exact decimal ties round away from zero. */
export function fixed4(value) {
  const v = bounded(value);
  const neg = v < 0;
  const abs = Math.abs(v);
  let s = String(abs);
  if (/e/.test(s)) s = abs.toFixed(4);
  const [int, frac = ''] = s.split('.');
  let digits = int + (frac + '00000').slice(0, 4);
  if ((frac[4] || '0') >= '5') digits = (BigInt(digits) + 1n).toString().padStart(digits.length, '0');
  const out = `${digits.slice(0, -4) || '0'}.${digits.slice(-4)}`;
  return neg && /[1-9]/.test(out) ? `-${out}` : out;
}

function operands(tokens, i, n) {
  const vals = [];
  for (let k = 0; k < n; k++) {
    const t = tokens[i + k];
    if (!t || t.letter || !Number.isFinite(t.value)) return undefined;
    vals.push(t.value);
  }
  return vals;
}

/** SVG path data for an abbreviated path text; empty when nothing converts. */
export function abbrToPathD(text) {
  if (text === undefined || text === null || text === '') return '';
  const tokens = tokenize(text);
  let out = '';
  let cmd = null;
  let cur = [0, 0];
  let start = [0, 0];
  for (let i = 0; i < tokens.length;) {
    const readLetter = Boolean(tokens[i].letter);
    if (readLetter) {
      cmd = tokens[i].letter;
      i++;
    } else if (!cmd) {
      i++;
      continue;
    }
    const upper = cmd.toUpperCase();
    const shape = COMMANDS[upper];
    if (!shape) {
      if (upper === 'C' && readLetter) { out += 'Z'; cur = start; }
      if (!readLetter) i++;
      continue;
    }
    const vals = operands(tokens, i, shape.n);
    if (!vals) break;
    i += shape.n;
    const relative = cmd !== upper;
    const parts = vals.map((v, k) => {
      const pair = shape.coords.find((c) => c === k || c + 1 === k);
      if (pair === undefined) return plain(v);
      const abs = relative ? v + cur[k - pair] : v;
      vals[k] = abs;
      return fixed4(abs);
    });
    out += shape.out + parts.join(' ');
    cur = [vals[shape.n - 2], vals[shape.n - 1]];
    if (upper === 'S' || upper === 'M') {
      start = cur;
      cmd = relative ? 'l' : 'L';
    }
  }
  return out;
}

/** The SVG fill rule of an OFD Rule value: "Even-Odd" (any case, with or without the dash) or nonzero. */
export function fillRule(rule) {
  return /^even-?odd$/i.test(String(rule ?? '').trim()) ? 'evenodd' : 'nonzero';
}
