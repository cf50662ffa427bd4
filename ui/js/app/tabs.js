// Document tabs: tab records, snapshot and restore, open into a new tab, switch, close, strip.
// (owner: tabs/input — to be written)
export function activeTab() { return null; }
export function snapshotActive() {}
export function restoreTab(_tab) {}
export function switchTab(_id) {}
export function closeTab(_id) {}
export function cycleTab(_delta) {}
export function moveTab(_from, _to) { return false; }
export function renderTabs() {}
export async function openInNewTab(bytes, name, path) {
  const { openFromBytes } = await import('./opening.js');
  return openFromBytes(bytes, name, path);
}
