// The document properties dialog (Ctrl+D): the file (name, folder, size), the format and its
// version, the pages, and what the document says of itself through its engine's
// `properties()` (title, author, dates, programs, custom data).
import { el, dirOf } from './dom.js';
import { showDialog, dialogButton } from './dialog.js';
import { activeViewer } from './viewers.js';

const NONE = '—';
const PAPERS = [['A3', 297, 420], ['A4', 210, 297], ['A5', 148, 210], ['B5', 176, 250], ['Letter', 215.9, 279.4], ['Legal', 215.9, 355.6]];

const digits = (n) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
const mm = (v) => String(Math.round(v * 10) / 10);

/** 1234567 → "1.2 MB（1,234,567 字节）". */
export function sizeText(bytes) {
  const units = [['GB', 1024 ** 3], ['MB', 1024 ** 2], ['KB', 1024]];
  const [unit, size] = units.find(([, s]) => bytes >= s) ?? ['', 1];
  const short = unit ? `${Math.round((bytes / size) * 10) / 10} ${unit}` : `${bytes} 字节`;
  return unit ? `${short}（${digits(bytes)} 字节）` : short;
}

/** "210 × 297 mm（A4）"; a paper's name when the size is one within a millimetre, either way up. */
export function pageSizeText({ w, h }) {
  const near = (a, b) => Math.abs(a - b) <= 1;
  const paper = PAPERS.find(([, pw, ph]) => (near(w, pw) && near(h, ph)) || (near(w, ph) && near(h, pw)));
  return `${mm(w)} × ${mm(h)} mm${paper ? `（${paper[0]}${w > h ? ' 横向' : ''}）` : ''}`;
}

async function engineProperties(engine) {
  try {
    return (await engine.properties?.()) ?? {};
  } catch {
    return {};
  }
}

/** Page i's own size in mm (not an estimate), before the view's turns. */
async function pageSizeOf(engine, i) {
  try {
    return engine.pageSizeKnown ? await engine.pageSizeKnown(i) : engine.pageSize(i);
  } catch {
    return engine.pageSize(i);
  }
}

/** The dialog's rows for a viewer: [label, value], null between sections. */
export async function propertyRows(viewer) {
  const engine = viewer.engine;
  const page = viewer.current;
  const [p, size] = await Promise.all([engineProperties(engine), pageSizeOf(engine, page)]);
  const value = (v) => (v ? String(v) : NONE);
  return [
    ['文件名', value(viewer.name)],
    ['位置', value(dirOf(viewer.path))],
    ['大小', sizeText(engine.sourceBytes?.()?.length ?? 0)],
    ['格式', [engine.format, p.version].filter(Boolean).join(' ')],
    ['页数', String(engine.pageCount)],
    ['页面大小', `${pageSizeText(size)}（第 ${page + 1} 页）`],
    null,
    ['标题', value(p.title)],
    ['作者', value(p.author)],
    ['主题', value(p.subject)],
    ['关键词', value(p.keywords)],
    ['创建程序', value(p.creator)],
    ['生成程序', value(p.producer)],
    ['创建时间', value(p.created)],
    ['修改时间', value(p.modified)],
    ...(p.extra ?? []).map(([k, v]) => [k, value(v)]),
    ...(p.custom?.length ? [null, ...p.custom.map(([k, v]) => [k || '（未命名）', value(v)])] : []),
  ];
}

function rowElements(rows) {
  return rows.map((row) => (row
    ? el('div', { class: 'prop-row' }, [el('div', { class: 'prop-key', text: row[0] }), el('div', { class: 'prop-val', text: row[1] })])
    : el('div', { class: 'prop-sep' })));
}

/** Shows the active document's properties. */
export async function showProperties() {
  const viewer = activeViewer();
  if (!viewer?.engine) return;
  const rows = await propertyRows(viewer);
  await showDialog({ title: '文档属性', className: 'dlg-props' }, (finish) => ({
    body: [el('div', { class: 'props' }, rowElements(rows))],
    buttons: [dialogButton('关闭', () => finish(null), { primary: true })],
  }));
}
