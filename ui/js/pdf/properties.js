// A PDF Document's properties (see DocumentProperties in ../engine/interface.js): its Info
// dictionary, with the XMP title where the file has one, and the format's version.

const VALUE_CHARS = 2000;
const CUSTOM_MAX = 200;

/** An Info value as text: strings as they are, names by their name, nothing else. */
function text(value) {
  const s = typeof value === 'string' ? value : typeof value?.name === 'string' ? value.name : '';
  const trimmed = s.replace(/\0/g, '').trim();
  return trimmed.length > VALUE_CHARS ? `${trimmed.slice(0, VALUE_CHARS)}…` : trimmed;
}

/** A PDF date ("D:20240531143000+08'00'") as "2024-05-31 14:30:00 +08:00"; other text as it is. */
export function pdfDate(value) {
  const s = text(value);
  const m = /^(?:D:)?(\d{4})(\d{2})?(\d{2})?(\d{2})?(\d{2})?(\d{2})?(?:([Zz])|([+-])(\d{2})'?(\d{2})?'?)?$/.exec(s);
  if (!m) return s;
  const [, y, mo = '01', d = '01', h, mi, sec, z, sign, zh, zm = '00'] = m;
  let out = `${y}-${mo}-${d}`;
  if (h) out += ` ${h}:${mi ?? '00'}:${sec ?? '00'}`;
  if (z) out += ' UTC';
  else if (sign) out += ` ${sign}${zh}:${zm}`;
  return out;
}

/** The properties of a PDF Document. */
export function pdfProperties(doc) {
  const info = doc.meta ?? {};
  const infoTitle = text(info.Title);
  const xmpTitle = text(doc.xmpTitle);
  const custom = info.Custom && typeof info.Custom === 'object'
    ? Object.entries(info.Custom).slice(0, CUSTOM_MAX).map(([k, v]) => [text(k), text(v)]) : [];
  return {
    version: text(info.PDFFormatVersion),
    title: infoTitle || xmpTitle,
    author: text(info.Author),
    subject: text(info.Subject),
    keywords: text(info.Keywords),
    creator: text(info.Creator),
    producer: text(info.Producer),
    created: pdfDate(info.CreationDate),
    modified: pdfDate(info.ModDate),
    extra: infoTitle && xmpTitle && xmpTitle !== infoTitle ? [['XMP 标题', xmpTitle]] : [],
    custom,
  };
}
