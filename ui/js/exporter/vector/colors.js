// Paint values of the page drawing ("#rrggbb", "rgb(…)", "rgba(…)", names the drawing
// uses) as RGB components in 0–1 and an alpha.

const NAMED = { black: [0, 0, 0], white: [1, 1, 1], red: [1, 0, 0], green: [0, 0.5, 0], blue: [0, 0, 1] };

/** { rgb: [r, g, b], alpha } of a colour text; undefined for none, transparent or unknown text. */
export function parseColor(text) {
  const s = String(text ?? '').trim().toLowerCase();
  if (!s || s === 'none' || s === 'transparent') return undefined;
  const hex = /^#([0-9a-f]{3}|[0-9a-f]{6}|[0-9a-f]{8})$/.exec(s);
  if (hex) {
    let h = hex[1];
    if (h.length === 3) h = [...h].map((c) => c + c).join('');
    const v = [0, 2, 4].map((i) => parseInt(h.slice(i, i + 2), 16) / 255);
    return { rgb: v, alpha: h.length === 8 ? parseInt(h.slice(6, 8), 16) / 255 : 1 };
  }
  const fn = /^rgba?\(([^)]*)\)$/.exec(s);
  if (fn) {
    const parts = fn[1].split(/[\s,/]+/).filter(Boolean).map((p) => (p.endsWith('%') ? (Number(p.slice(0, -1)) * 2.55) : Number(p)));
    if (parts.length < 3 || !parts.slice(0, 3).every(Number.isFinite)) return undefined;
    const clamp = (v) => Math.min(Math.max(v, 0), 1);
    const alpha = parts.length >= 4 && Number.isFinite(parts[3]) ? clamp(parts[3]) : 1;
    return { rgb: parts.slice(0, 3).map((v) => clamp(v / 255)), alpha };
  }
  if (NAMED[s]) return { rgb: NAMED[s], alpha: 1 };
  return undefined;
}

/** The id named by a paint "url(#id)", or undefined. */
export function paintUrl(text) {
  const m = /^url\(\s*["']?#([^"')]+)["']?\s*\)$/.exec(String(text ?? '').trim());
  return m ? m[1] : undefined;
}
