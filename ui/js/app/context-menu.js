// The page context menu.
// (owner: tabs/input — to be written)
export function showContextMenu(_x, _y) {}
export function hideContextMenu() {}
