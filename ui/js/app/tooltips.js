// Quick hover tooltips for the toolbar's icon buttons, and __lumvo_tip.
// (owner: tabs/input — to be written)
export function initTooltips() {}
