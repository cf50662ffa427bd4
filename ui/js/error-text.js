// Error texts for the user, in Chinese. Libraries, the web view and the system describe
// failures in English ("Invalid PDF structure.", "No such file or directory"): such a text
// is replaced by its common cause, and the original goes to the console only. Names of
// formats, programs and files may stay as they are.

/** Common causes of failures, by the words the English descriptions use for them (first match wins). */
export const CAUSES = [
  [/password/i, '需要密码'],
  [/no such file|not found|ENOENT|does not exist|missing/i, '文件不存在'],
  [/permission|EACCES|EPERM|access (is )?denied|not allowed|read-?only/i, '没有权限'],
  [/no space|ENOSPC|disk (is )?full|quota/i, '磁盘空间不足'],
  [/out of memory|ENOMEM|allocation failed|invalid array length|array buffer/i, '内存不足'],
  [/is a directory|EISDIR/i, '选中的是文件夹，不是文件'],
  [/too (large|big)|EFBIG/i, '文件过大'],
  [/\bempty\b|zero.length/i, '文件为空'],
  [/abort|cancel/i, '已取消'],
  [/timed? ?out|ETIMEDOUT/i, '操作超时'],
  [/network|fetch|load failed|unexpected (server )?response|EIO\b|i\/o error/i, '文件读取失败'],
  [/invalid|corrupt|malformed|damaged|broken|truncated|bad |unexpected|format|structure|xref|trailer|header|stream|syntax|parse|decode|encod/i, '文件结构损坏'],
];

export const UNKNOWN_CAUSE = '未知错误';

// Words that may stand in a message for the user: names of formats and their parts, of
// programs and protocols, units and keys.
const ALLOWED = new Set([
  'PDF', 'OFD', 'XML', 'ZIP', 'ZIP64', 'PNG', 'JPEG', 'JPG', 'GIF', 'BMP', 'TIFF', 'WEBP', 'SVG',
  'JBIG2', 'CRC', 'DEFLATE', 'UTF', 'GB18030', 'GBK', 'TRUETYPE', 'OPENTYPE', 'CFF', 'SES', 'SM2',
  'SM3', 'X509', 'PEM', 'DER', 'RSA', 'ECDSA', 'SHA', 'CA', 'DOCBODY', 'OK', 'ID', 'URL', 'HTTP',
  'LUMVO', 'PDFJS', 'WEBKIT', 'GTK', 'B', 'KB', 'MB', 'GB', 'KIB', 'MIB', 'GIB', 'MS', 'MM', 'PX',
  'PT', 'DPI', 'PPI', 'A3', 'A4', 'A5', 'B5', 'ESC', 'ENTER', 'TAB', 'F3', 'F5', 'F11', 'XMP',
]);

// File names and paths ("OFD.xml", "Doc_0/Document.xml", "/home/a/b.ofd") and keys ("Ctrl+W")
// are taken out first.
const FILE_NAME = /(?:[\w.-]*\/)+[\w.-]*|[\w-]+\.[A-Za-z][\w]*|\w+_\w+|\b(?:Ctrl|Shift|Alt)\+\w+/g;
const WORD = /[A-Za-z][A-Za-z0-9]*(?:\.js)?/g;

/** The English words of a text that a message for the user should not hold. */
export function englishWords(text) {
  return (String(text).replace(FILE_NAME, ' ').match(WORD) ?? [])
    .filter((w) => !ALLOWED.has(w.toUpperCase().replace(/\.JS$/, 'JS')));
}

/** The cause (Chinese) of an English failure description. */
export function causeOf(description) {
  const text = String(description ?? '');
  return CAUSES.find(([pattern]) => pattern.test(text))?.[1] ?? UNKNOWN_CAUSE;
}

const CJK = /[\u3400-\u9fff\uff00-\uffef]/;
const SEPARATOR = /：|: /g;

/**
 * A message for the user. A description in English (no Chinese in it) that follows a
 * "：" or ": " is replaced by its cause, after the Chinese before it ("PDF 解析失败：文件结构损坏");
 * a message wholly in English becomes its cause; the original goes to the console. Anything
 * else (Chinese with names of files in it) stays as it is.
 */
export function chineseText(message) {
  const text = String(message ?? '');
  const english = (part) => !CJK.test(part) && englishWords(part).length > 0;
  if (english(text)) {
    console.warn('错误原文', text);
    return causeOf(text);
  }
  for (const m of text.matchAll(SEPARATOR)) {
    const tail = text.slice(m.index + m[0].length);
    if (!english(tail)) continue;
    console.warn('错误原文', text);
    return `${text.slice(0, m.index)}：${causeOf(tail)}`;
  }
  return text;
}

/** The message of an error (or any thrown value) for the user; see `chineseText`. */
export function userMessage(err) {
  return chineseText((err && err.message) || String(err ?? ''));
}
