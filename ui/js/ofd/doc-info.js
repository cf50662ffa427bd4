// An OFD document's own description: OFD.xml's version and type, and its DocInfo (title,
// author, subject, abstract, dates, keywords, the program that made it, its custom data).
import { attr, children, deepText, first } from './xml.js';

/** Custom data entries read, and characters kept of a value: they are shown, not searched. */
const CUSTOM_MAX = 200;
const VALUE_CHARS = 2000;

const clip = (s) => (s.length > VALUE_CHARS ? `${s.slice(0, VALUE_CHARS)}…` : s);

/** The DocInfo of a DocBody, and the version and type of the OFD root. */
export function readDocInfo(body, root) {
  const info = first(body, 'DocInfo');
  const text = (name) => clip(deepText(first(info, name)));
  return {
    title: text('Title'),
    author: text('Author'),
    subject: text('Subject'),
    abstract: text('Abstract'),
    creator: text('Creator'),
    creatorVersion: text('CreatorVersion'),
    date: text('CreationDate'),
    modDate: text('ModDate'),
    docUsage: text('DocUsage'),
    docId: text('DocID'),
    keywords: children(first(info, 'Keywords'), 'Keyword').slice(0, CUSTOM_MAX).map((k) => clip(deepText(k))).filter(Boolean),
    custom: children(first(info, 'CustomDatas'), 'CustomData').slice(0, CUSTOM_MAX)
      .map((c) => [clip(attr(c, 'Name') || ''), clip(deepText(c))]),
    version: attr(root, 'Version') || '',
    docType: attr(root, 'DocType') || '',
  };
}
