// Selecting and copying page text.
// (owner: tabs/input — to be written)
export function selectedPageText() { return ''; }
export async function copySelection() { return false; }
export async function copyCurrentText() {}
