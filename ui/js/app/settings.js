// The settings panel: appearance, the .ofd association switch, the about block.
// (owner: tabs/input — to be written)
export function openSettings() {}
export function closeSettings() {}
export function isSettingsOpen() { return false; }
export async function refreshAssocUi() {}
export async function toggleAssoc() {}
export async function fillAbout() {}
