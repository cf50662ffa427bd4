// The document's outline as PDF bookmarks: one outline item per entry, each leading to
// the top of its page.
import { textString } from './pdf-values.js';

function countAll(entries) {
  return entries.reduce((sum, e) => sum + 1 + countAll(e.children ?? []), 0);
}

/** Reserves a number for every entry, depth first; yields the items with their numbers. */
function number(file, entries) {
  return entries.map((e) => ({ entry: e, ref: file.reserve(), kids: number(file, e.children ?? []) }));
}

async function writeItems(file, items, parent, pageRefs) {
  for (let i = 0; i < items.length; i++) {
    const { entry, ref, kids } = items[i];
    const parts = [`/Title ${textString(String(entry.title ?? ''))}`, `/Parent ${parent} 0 R`];
    if (i > 0) parts.push(`/Prev ${items[i - 1].ref} 0 R`);
    if (i + 1 < items.length) parts.push(`/Next ${items[i + 1].ref} 0 R`);
    if (kids.length) parts.push(`/First ${kids[0].ref} 0 R`, `/Last ${kids[kids.length - 1].ref} 0 R`, `/Count ${countAll(entry.children)}`);
    const page = pageRefs[entry.page];
    if (Number.isInteger(entry.page) && page) parts.push(`/Dest [${page} 0 R /XYZ null null null]`);
    await file.object(ref, `<< ${parts.join(' ')} >>`);
    await writeItems(file, kids, ref, pageRefs);
  }
}

/** Writes the outline of `entries`; yields the outline dictionary's number, or null when empty. */
export async function writeOutline(file, entries, pageRefs) {
  if (!entries?.length) return null;
  const root = file.reserve();
  const items = number(file, entries);
  await file.object(root, `<< /Type /Outlines /First ${items[0].ref} 0 R /Last ${items[items.length - 1].ref} 0 R /Count ${countAll(entries)} >>`);
  await writeItems(file, items, root, pageRefs);
  return root;
}
