// The document's outline as OutlineNodes, resolved to 0-based page indexes and cached
// on the Document (also when reading it fails).

export const UNTITLED = '（无标题）';

async function resolvePage(pdf, dest) {
  try {
    const explicit = typeof dest === 'string' ? await pdf.getDestination(dest) : dest;
    if (!Array.isArray(explicit) || explicit.length === 0) return null;
    return await pdf.getPageIndex(explicit[0]);
  } catch {
    return null;
  }
}

async function walk(pdf, items) {
  const nodes = [];
  for (const item of items) {
    const title = String(item.title ?? '').trim() || UNTITLED;
    const page = await resolvePage(pdf, item.dest);
    const children = item.items?.length ? await walk(pdf, item.items) : [];
    nodes.push({ title, page, children });
  }
  return nodes;
}

/** The outline of a PDF Document: [{title, page, children}]. */
export async function getPdfOutline(doc) {
  if (doc._outline) return doc._outline;
  let nodes = [];
  try {
    const items = await doc.pdf.getOutline();
    if (items?.length) nodes = await walk(doc.pdf, items);
  } catch {
    nodes = [];
  }
  doc._outline = nodes;
  return nodes;
}
