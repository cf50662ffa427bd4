// Find highlights on a drawn page: one layer of boxes over the drawing (under the text
// layer, so that selecting still works), placed in shares of the page so that they follow
// any zoom; the current match is marked apart.

/**
 * A rectangle of the page frame (mm) as shares { left, top, width, height } of the page as
 * shown, for a page `size` { w, h } (mm, unturned) turned by `rotation` degrees clockwise.
 */
export function displayRect({ x, y, w, h }, size, rotation = 0) {
  const W = size.w;
  const H = size.h;
  switch (rotation) {
    case 90: return { left: (H - y - h) / H, top: x / W, width: h / H, height: w / W };
    case 180: return { left: (W - x - w) / W, top: (H - y - h) / H, width: w / W, height: h / H };
    case 270: return { left: y / H, top: (W - x - w) / W, width: h / H, height: w / W };
    default: return { left: x / W, top: y / H, width: w / W, height: h / H };
  }
}

const percent = (v) => `${(v * 100).toFixed(4)}%`;

/** Removes the page's highlights. */
export function clearHighlights(pageEl) {
  pageEl?.querySelector(':scope > .find-highlights')?.remove();
}

/**
 * Draws the matches of a page: `matches` holds each match's rectangles (mm, page frame);
 * the match at `currentIndex` (or none, −1) is marked current.
 */
export function paintHighlights(pageEl, matches, size, rotation, currentIndex = -1) {
  clearHighlights(pageEl);
  if (!matches.length) return null;
  const layer = document.createElement('div');
  layer.className = 'find-highlights';
  layer.setAttribute('aria-hidden', 'true');
  matches.forEach((rects, k) => {
    for (const rect of rects) {
      const r = displayRect(rect, size, rotation);
      const box = document.createElement('div');
      box.className = k === currentIndex ? 'find-hit current' : 'find-hit';
      box.dataset.match = String(k);
      Object.assign(box.style, { left: percent(r.left), top: percent(r.top), width: percent(r.width), height: percent(r.height) });
      layer.append(box);
    }
  });
  pageEl.append(layer);
  return layer;
}
