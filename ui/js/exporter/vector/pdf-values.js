// PDF values written as text: numbers, text strings, names and hex strings.

export const PT_PER_MM = 72 / 25.4;

/** A number rounded to four decimals, in plain decimal form (no exponent). */
export function n(v) {
  if (!Number.isFinite(v)) return '0';
  const r = Math.round(v * 1e4) / 1e4;
  if (Object.is(r, -0) || r === 0) return '0';
  if (Math.abs(r) >= 1e15) return r > 0 ? '1000000000000000' : '-1000000000000000';
  return String(r);
}

/** A text string as UTF-16BE with its byte order mark, in hexadecimal. */
export function textString(s) {
  let hex = 'FEFF';
  for (let i = 0; i < s.length; i++) hex += s.charCodeAt(i).toString(16).padStart(4, '0').toUpperCase();
  return `<${hex}>`;
}

/** A two-byte code as four hexadecimal digits. */
export function hex4(code) {
  return code.toString(16).padStart(4, '0').toUpperCase();
}

/** A name object; bytes outside the regular printable range are escaped. */
export function name(s) {
  let out = '/';
  for (const byte of new TextEncoder().encode(s)) {
    const regular = byte > 0x20 && byte < 0x7f && !'()<>[]{}/%#'.includes(String.fromCharCode(byte));
    out += regular ? String.fromCharCode(byte) : `#${byte.toString(16).padStart(2, '0')}`;
  }
  return out;
}

/** A matrix [a b c d e f] as six numbers. */
export function matrixText(m) {
  return m.map(n).join(' ');
}
