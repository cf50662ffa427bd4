// The three export actions of the toolbar's export menu, and saving bytes.
// (owner: export — to be written)
export function setExportMenu(_on) {}
export async function exportCurrentPage() {}
export async function exportAllPng() {}
export async function exportSavePdf() {}
