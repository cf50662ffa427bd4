// The signature panel's list for one document: the host's report, or the page's own unchecked
// listing shaped alike ({error, signatures, sealPictures}), as cards and notes.
import { el } from './dom.js';
import { localCard, note, reportCard } from './signature-view.js';

export const NO_SIGNATURE = '本文档没有签名。';
export const SEAL_PICTURES_ONLY = '此文件不含电子签章，页面上的印章是图片，无法在此验证真伪；数电票请到税务部门的查验平台核验';
const NO_ROOTS = '未设置受信任的根证书：证书链未验证。可在“设置”中添加根证书。';

/** A document without a signature: a seal on its pages is only a picture. */
function noSignature(report) {
  return report.sealPictures > 0 ? note(SEAL_PICTURES_ONLY, 'warn') : note(NO_SIGNATURE);
}

/** The package's files that no verified signature covers, each with what it affects. */
function uncoveredNote(files) {
  return el('div', { class: 'sig-note warn sig-uncovered' }, [
    el('div', { text: '以下文件不受任何签名保护，改动它们不会被发现：' }),
    el('ul', { class: 'sig-uncovered-list' }, files.map((f) => el('li', { text: `${f.file}（${f.affects}）` }))),
  ]);
}

/** The cards and notes of the host's check report. */
export function hostReportCards(report, goPage) {
  if (report.error) return [note(report.error, 'err')];
  if (!report.signatures?.length) return [noSignature(report)];
  const out = report.signatures.map((s) => reportCard(s, goPage));
  if (report.uncovered?.length) out.push(uncoveredNote(report.uncovered));
  if (!report.rootsSet) out.push(note(NO_ROOTS));
  return out;
}

/** The cards of what the document declares, under `why` nothing was checked. */
export function unverifiedCards(report, why, goPage) {
  if (report.error) return [note(report.error, 'err')];
  if (!report.signatures.length) return [noSignature(report)];
  return [note(why, 'warn'), ...report.signatures.map((s) => localCard(s, goPage))];
}
