// Messages for the user are Chinese: library and system descriptions map to their causes,
// and no text the page's modules show (message tables, error texts, toasts, notes) holds
// English words other than names of formats, programs, files and keys.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join, relative } from 'node:path';
import { CAUSES, UNKNOWN_CAUSE, causeOf, chineseText, englishWords } from '../../ui/js/error-text.js';
import { PDFJS_CAUSES } from '../../ui/js/pdf/document.js';
import { stringLiterals } from '../support/js-literals.mjs';

const UI_JS = new URL('../../ui/js/', import.meta.url).pathname;
const CJK = /[\u3400-\u9fff\uff00-\uffef]/;
// Functions whose first argument the user reads, even when it holds no Chinese.
const SHOWN_BY = new Set(['toast', 'Error', 'beginBusy', 'busyText', 'setNote', 'note', 'statusInfo']);

test('common failure descriptions map to their causes', () => {
  const cases = [
    ['Invalid PDF structure.', '文件结构损坏'],
    ['Invalid XRef stream header', '文件结构损坏'],
    ['No password given', '需要密码'],
    ["ENOENT: no such file or directory, open '/home/a/x.ofd'", '文件不存在'],
    ['Missing PDF "file:///a.pdf".', '文件不存在'],
    ['Error opening file: Permission denied', '没有权限'],
    ['No space left on device', '磁盘空间不足'],
    ['Array buffer allocation failed', '内存不足'],
    ['The PDF file is empty, i.e. its size is zero bytes.', '文件为空'],
    ['Failed to fetch', '文件读取失败'],
    ['The operation was aborted.', '已取消'],
    ['Something odd happened', UNKNOWN_CAUSE],
  ];
  for (const [description, cause] of cases) assert.equal(causeOf(description), cause, description);
});

test('a message keeps its Chinese and loses its English to the cause; the original goes to the console', () => {
  const logged = [];
  const warn = console.warn;
  console.warn = (...args) => logged.push(args.join(' '));
  try {
    const cases = [
      ['PDF 解析失败：Invalid PDF structure.', 'PDF 解析失败：文件结构损坏'],
      ['保存失败：ENOSPC: no space left on device, write', '保存失败：磁盘空间不足'],
      ['Permission denied', '没有权限'],
      ['XML 结构错误：Doc_0/Document.xml 第 1 行第 753484 列', 'XML 结构错误：Doc_0/Document.xml 第 1 行第 753484 列'],
      ['读取失败：HTTP 404', '读取失败：HTTP 404'],
      ['OFD.xml 中缺少 DocBody', 'OFD.xml 中缺少 DocBody'],
    ];
    for (const [message, shown] of cases) assert.equal(chineseText(message), shown, message);
  } finally {
    console.warn = warn;
  }
  assert.deepEqual(logged, ['错误原文 PDF 解析失败：Invalid PDF structure.', '错误原文 保存失败：ENOSPC: no space left on device, write', '错误原文 Permission denied']);
});

test('the causes of every mapping are Chinese', () => {
  const causes = [...CAUSES.map(([, cause]) => cause), UNKNOWN_CAUSE, ...Object.values(PDFJS_CAUSES)];
  for (const cause of causes) {
    assert.match(cause, CJK, cause);
    assert.deepEqual(englishWords(cause), [], cause);
  }
});

function modules(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name);
    if (e.isDirectory()) return modules(path);
    return e.name.endsWith('.js') ? [path] : [];
  });
}

/** What the user reads of a literal: for markup, its text and its title, placeholder and label values. */
function shownText(text) {
  if (!/<[a-z][^>]*>/.test(text)) return text;
  const parts = [...text.matchAll(/>([^<]*)</g), ...text.matchAll(/(?:title|placeholder|aria-label)="([^"]*)"/g)];
  return parts.map((m) => m[1]).join(' ');
}

test('the texts the page modules show hold no English words', () => {
  const found = [];
  const files = modules(UI_JS);
  assert.ok(files.length > 100, `${files.length} modules read`);
  for (const file of files) {
    for (const literal of stringLiterals(readFileSync(file, 'utf8'))) {
      if (!CJK.test(literal.text) && !SHOWN_BY.has(literal.callee)) continue;
      const words = englishWords(shownText(literal.text));
      if (words.length) found.push(`${relative(UI_JS, file)}:${literal.line} ${JSON.stringify(literal.text.slice(0, 80))}: ${words.join(', ')}`);
    }
  }
  assert.deepEqual(found, []);
});

test('the literal reader sees strings, template parts and callees, not comments or regular expressions', () => {
  const source = [
    "// toast('注释里的 comment')",
    "const re = /['\"`]/g; const half = a / b / c;",
    "toast(`已复制 ${n} 字，${m ? '还有' : ''} 页`, 'ok');",
    'throw new Error("坏 \\"引号\\"");',
  ].join('\n');
  assert.deepEqual(stringLiterals(source).map(({ text, line, callee }) => [text, line, callee ?? null]), [
    ['还有', 3, null],
    ['', 3, null],
    ['已复制   字，  页', 3, 'toast'],
    ['ok', 3, null],
    ['坏 "引号"', 4, 'Error'],
  ]);
});
