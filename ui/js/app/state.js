// The viewer state: one record that always mirrors the active tab, and the tab fields.
// (owner: viewer — to be written)
export const TAB_FIELDS = [];
export const state = {};
export function freshTabState() { return {}; }
