// Puts a drawing of thousands of elements in place a part at a time: laid out at once, a
// page of six thousand text objects holds the window for about a second; a thousand
// elements a frame keep every frame short. The drawing's definitions (clips, patterns)
// go in with the first part, so that nothing shows without its clip.

const ELEMENTS_A_PART = 1000;

/** The element of a drawing that holds the most parts: the root, or a group within it (the one that turns the page, a layer). */
function partsHolder(node) {
  let holder = node;
  for (let level = 0; level < 4; level++) {
    let most = null;
    for (let c = holder.firstElementChild; c; c = c.nextElementSibling) {
      if (c.childElementCount > (most?.childElementCount ?? holder.childElementCount)) most = c;
    }
    if (!most) break;
    holder = most;
  }
  return holder;
}

/** The next frame; a later task where frames do not come (a hidden tab). */
const nextFrame = () => new Promise((resolve) => {
  requestAnimationFrame(() => resolve());
  setTimeout(resolve, 100);
});

/**
 * Replaces the children of `target` with `node`, a part at a time when it holds more than
 * ELEMENTS_A_PART elements; stops (what is in place stays) when `signal` fires or the node
 * was taken out meanwhile. Resolves once everything is in place.
 */
export async function putInParts(target, node, signal) {
  const holder = node.childElementCount !== undefined ? partsHolder(node) : null;
  if (!holder || holder.childElementCount <= ELEMENTS_A_PART) {
    target.replaceChildren(node);
    return;
  }
  const later = [...holder.children].slice(ELEMENTS_A_PART).filter((c) => c.localName !== 'defs');
  for (const c of later) c.remove();
  target.replaceChildren(node);
  for (let at = 0; at < later.length; at += ELEMENTS_A_PART) {
    await nextFrame();
    if (signal?.aborted || node.parentNode !== target) return;
    holder.append(...later.slice(at, at + ELEMENTS_A_PART));
  }
}
