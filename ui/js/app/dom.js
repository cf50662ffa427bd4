// Small DOM helpers shared by the viewer shell.

export const $ = (id) => document.getElementById(id);

/** Creates an element: `el('div', {class: 'a b', text: '…', data: {index: 3}}, children)`. */
export function el(tag, props = {}, children = []) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(props)) {
    if (value == null) continue;
    if (key === 'class') node.className = value;
    else if (key === 'text') node.textContent = value;
    else if (key === 'data') for (const [k, v] of Object.entries(value)) node.dataset[k] = v;
    else if (key === 'style') Object.assign(node.style, value);
    else node.setAttribute(key, value);
  }
  for (const child of children) node.append(child);
  return node;
}

/** The last component of a path, after the last "\" or "/". */
export function lastComponent(path) {
  const s = String(path ?? '');
  return s.slice(Math.max(s.lastIndexOf('/'), s.lastIndexOf('\\')) + 1);
}

/** The path without its last separator and component. */
export function dirOf(path) {
  const s = String(path ?? '');
  return s.slice(0, Math.max(0, Math.max(s.lastIndexOf('/'), s.lastIndexOf('\\'))));
}

/** Scrolls `box` along one axis ('x' or 'y') just enough to show `item` whole. */
export function revealWithin(box, item, axis = 'y') {
  if (!box || !item) return;
  const [start, end, prop] = axis === 'x' ? ['left', 'right', 'scrollLeft'] : ['top', 'bottom', 'scrollTop'];
  const view = box.getBoundingClientRect();
  const r = item.getBoundingClientRect();
  if (r[start] < view[start]) box[prop] -= view[start] - r[start];
  else if (r[end] > view[end]) box[prop] += r[end] - view[end];
}

/** Runs `fn` on the next animation frame. */
export const nextFrame = (fn) => requestAnimationFrame(() => fn());
