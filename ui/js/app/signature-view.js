// The signature panel's cards: one per signature, from the host's check report or, without
// a host, from what the document declares (nothing checked).
import { el } from './dom.js';
import { localTime } from './local-time.js';

const KIND = { Seal: '签章', Sign: '签名' };
const STATE_MARK = { passed: '✓', failed: '✗', notChecked: '–', notApplicable: '·' };
export const NO_HOST_NOTE = '检查签名需要桌面程序：这里只列出文档中的签章信息，未做任何验证。';

function row(label, value) {
  if (!value) return null;
  return el('div', { class: 'sig-row' }, [el('span', { class: 'sig-label', text: label }), el('span', { class: 'sig-value', text: value, title: value })]);
}

function placeText(stamp) {
  const where = stamp.page > 0 ? `第 ${stamp.page} 页` : '页面未知';
  return stamp.boundary ? `${where}（${stamp.boundary} 毫米）` : where;
}

function places(stamps, goPage) {
  if (!stamps?.length) return null;
  const list = el('span', { class: 'sig-value sig-places' });
  for (const s of stamps) {
    const b = el('button', { class: 'sig-place', text: placeText(s), disabled: s.page > 0 ? null : 'disabled' });
    if (s.page > 0) b.addEventListener('click', () => goPage(s.page - 1));
    list.append(b);
  }
  return el('div', { class: 'sig-row' }, [el('span', { class: 'sig-label', text: '位置' }), list]);
}

function period(from, to) {
  return from || to ? `${from || '?'} 至 ${to || '?'}` : '';
}

function checksList(checks) {
  return el('ul', { class: 'sig-checks' }, checks.map((c) => el('li', { class: `sig-check ${c.state}`, data: { check: c.key } }, [
    el('span', { class: 'sig-mark', text: STATE_MARK[c.state] || '–' }),
    el('span', { class: 'sig-check-name', text: c.name }),
    el('span', { class: 'sig-check-detail', text: c.detail || '' }),
  ])));
}

function warningsList(warnings) {
  if (!warnings?.length) return null;
  return el('ul', { class: 'sig-warnings' }, warnings.map((text) => el('li', { class: 'sig-warning', text })));
}

function card(file, badge, badgeClass, title, rows, extra = []) {
  return el('section', { class: 'sig-card', data: { file: String(file || '').replace(/^\//, '') } }, [
    el('div', { class: 'sig-head' }, [el('span', { class: `sig-verdict ${badgeClass}`, text: badge }), el('span', { class: 'sig-title', text: title, title })]),
    ...rows.filter(Boolean),
    ...extra.filter(Boolean),
  ]);
}

/** A card for one signature of the host's report. */
export function reportCard(sig, goPage) {
  const seal = sig.seal || {};
  const signer = sig.signer || {};
  return card(sig.file, sig.verdictText, sig.verdict, `${KIND[sig.kind] || sig.kind} · ${seal.name || sig.id}`, [
    row('印章名称', seal.name),
    row('印章编号', seal.id),
    row('印章有效期', period(seal.validFrom, seal.validTo)),
    row('签章者', signer.subject),
    row('颁发者', signer.issuer),
    row('证书有效期', period(signer.notBefore, signer.notAfter)),
    row('签名时间', sig.signingTime ? localTime(sig.signingTime) : sig.declaredTime),
    places(sig.stamps, goPage),
  ], [warningsList(sig.warnings), checksList(sig.checks || [])]);
}

/** A card for a signature listed without a host. */
export function localCard(sig, goPage) {
  const seal = sig.seal || {};
  return card(sig.file, '未验证', 'unchecked', `${KIND[sig.type] || sig.type} · ${seal.name || sig.file}`, [
    row('印章名称', seal.name),
    row('印章编号', seal.id),
    row('印章有效期', period(seal.validFrom, seal.validTo)),
    row('签名时间', sig.time ? localTime(sig.time) : ''),
    places(sig.stamps, goPage),
  ]);
}

export function note(text, kind = '') {
  return el('div', { class: `sig-note ${kind}`.trim(), text });
}
