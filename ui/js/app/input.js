// Input bindings: toolbar, menus, keyboard map, wheel zoom, resize, scrolling, drag-and-drop.
// (owner: tabs/input — to be written)
export function bind() {}
