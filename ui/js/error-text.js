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
  'PT', 'DPI', 'PPI', 'A3', 'A4', 'A5', 'B5', 'ESC', 'ENTER', 'TAB', 'F3', 'F11',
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

/**
 * A message for the user: the text itself when it holds no English words, else its Chinese
 * part up to the last "：" before the English, followed by the cause; the text as it was goes
 * to the console.
 */
export function chineseText(message) {
  const text = String(message ?? '');
  const words = englishWords(text);
  if (!words.length) return text;
  console.warn('错误原文', text);
  const cut = text.lastIndexOf('：', text.search(new RegExp(`\\b${words[0].replace('.', '\\.')}\\b`)));
  return cut < 0 ? causeOf(text) : `${text.slice(0, cut + 1)}${causeOf(text.slice(cut + 1))}`;
}

/** The message of an error (or any thrown value) for the user; see `chineseText`. */
export function userMessage(err) {
  return chineseText((err && err.message) || String(err ?? ''));
}
