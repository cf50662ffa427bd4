// The one table of the viewer's actions: id → {label, run, enabled?, keys?, prevent?}. The
// toolbar, the keyboard map, the context menu and `__lumvo.actions` all run actions from it.
// Adding an action is one row (`addAction`); keyed rows are tried in table order, the first
// whose key matches and that is enabled wins (a disabled row falls through to later ones).
//
// Keys: 'Ctrl+O' (Ctrl or Meta, compared in lower case), 'PageDown' (whatever modifiers are
// held), or a function (event, lower-case key) → boolean. A row with a Ctrl key prevents the
// key's default action unless it says `prevent: false`; other rows leave it unless `prevent: true`.
// In a text field only Escape rows and rows marked `inTextField: true` run.

const table = new Map();

/** Adds or replaces a row; `before` puts a new row ahead of that id (keys are tried in order). */
export function addAction(id, row, { before } = {}) {
  if (before && table.has(before) && !table.has(id)) {
    const rows = [...table];
    const at = rows.findIndex(([k]) => k === before);
    rows.splice(at, 0, [id, row]);
    table.clear();
    for (const [k, v] of rows) table.set(k, v);
  } else {
    table.set(id, row);
  }
}

export function addActions(rows) {
  for (const [id, row] of Object.entries(rows)) addAction(id, row);
}

export function action(id) {
  return table.get(id) || null;
}

export function actionIds() {
  return [...table.keys()];
}

export function isEnabled(id) {
  const row = table.get(id);
  if (!row) return false;
  try {
    return row.enabled ? !!row.enabled() : true;
  } catch {
    return false;
  }
}

/** The row's label (labels may depend on the moment, like a selection's length). */
export function actionLabel(id) {
  const row = table.get(id);
  return typeof row?.label === 'function' ? row.label() : row?.label ?? '';
}

/** Runs an action when it is enabled; resolves with its result (undefined when it did not run). */
export function runAction(id, ...args) {
  const row = table.get(id);
  if (!row || !isEnabled(id)) return undefined;
  return row.run(...args);
}

function keyMatcher(written) {
  if (typeof written === 'function') return { match: written, ctrl: false };
  const parts = written.toLowerCase().split('+');
  const key = parts.pop() || '+'; // "+" itself ends with an empty part
  const ctrl = parts.includes('ctrl');
  return { match: (e, k) => k === key && (!ctrl || e.ctrlKey || e.metaKey), ctrl };
}

/** The first enabled keyed row that matches the event: {id, prevent}, or null. */
export function actionForKey(e, { inTextField = false } = {}) {
  const key = String(e.key || '').toLowerCase();
  for (const [id, row] of table) {
    if (!row.keys) continue;
    if (inTextField && !row.inTextField && !row.keys.includes('Escape')) continue;
    const matched = row.keys.map(keyMatcher).find((m) => m.match(e, key));
    if (!matched || !isEnabled(id)) continue;
    return { id, prevent: row.prevent ?? matched.ctrl };
  }
  return null;
}
