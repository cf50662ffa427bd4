// What a signature value says about its seal and signing, read without checking anything:
// the SES form (version 1 or 4), the seal's name, ID and validity, the signing time and the
// signed file. For listing signatures where no checking is available.

import { elementBudget, readable, readChildren, readTlv } from './der.js';
import { readSignatureFile, signatureList } from './seals.js';

const TAG = { INTEGER: 0x02, BIT_STRING: 0x03, UTF8: 0x0c, IA5: 0x16, UTC: 0x17, GENERALIZED: 0x18 };
const decoder = new TextDecoder();

function kidsOf(bytes, t, budget) {
  return t && t.constructed ? readChildren(bytes, t.start, t.end, budget) : undefined;
}

function textOf(bytes, t) {
  if (!t) return '';
  let s = t.start;
  if (t.tag === TAG.BIT_STRING) s += 1;
  return decoder.decode(bytes.subarray(s, t.end));
}

function intOf(bytes, t) {
  if (!t || t.tag !== TAG.INTEGER || t.end - t.start > 4) return undefined;
  let v = 0;
  for (let i = t.start; i < t.end; i++) v = v * 256 + bytes[i];
  return v;
}

/** A UTCTime, GeneralizedTime or time text as "YYYY-MM-DD HH:MM:SS" (UTC), else as written. */
export function readableTime(text) {
  const digits = String(text).split(/[.+]/)[0].replace(/\D/g, '');
  let d = digits;
  if (d.length === 12 && /[zZ]$/.test(text) && !/[-:T ]/.test(text)) d = (Number(d.slice(0, 2)) >= 50 ? '19' : '20') + d;
  if (d.length !== 14) return String(text).trim();
  return `${d.slice(0, 4)}-${d.slice(4, 6)}-${d.slice(6, 8)} ${d.slice(8, 10)}:${d.slice(10, 12)}:${d.slice(12, 14)}`;
}

function sealFields(bytes, sealInfo, budget) {
  const [header, id, property] = kidsOf(bytes, sealInfo, budget) || [];
  const p = kidsOf(bytes, property, budget) || [];
  // The last three times are creation, start and end of validity, in either version.
  const dates = p.filter((t) => t.tag === TAG.UTC || t.tag === TAG.GENERALIZED).slice(-3);
  return {
    vendor: textOf(bytes, (kidsOf(bytes, header, budget) || [])[2]),
    id: textOf(bytes, id),
    type: intOf(bytes, p[0]),
    name: textOf(bytes, p[1]),
    validFrom: dates[1] ? readableTime(textOf(bytes, dates[1])) : '',
    validTo: dates[2] ? readableTime(textOf(bytes, dates[2])) : '',
  };
}

/** The seal of a Seal.esl file, or of the eseal element of a signature: {name, id, …} or undefined. */
export function readSeal(bytes, at = readTlv(bytes, 0), budget = elementBudget()) {
  if (!readable(bytes)) return undefined;
  const kids = kidsOf(bytes, at, budget);
  if (!kids || kids.length < 2) return undefined;
  return sealFields(bytes, kids[0], budget);
}

/**
 * A signature value (SignedValue.dat): {version, seal, time, file}, or undefined when it is
 * not an SES signature (a plain PKCS#7 signature, for one).
 */
export function readSignatureValue(bytes) {
  if (!readable(bytes)) return undefined;
  const budget = elementBudget();
  const top = kidsOf(bytes, readTlv(bytes, 0), budget);
  const tbs = top && kidsOf(bytes, top[0], budget);
  if (!tbs || tbs.length < 5) return undefined;
  const version = intOf(bytes, tbs[0]);
  if (version === undefined) return undefined;
  const seal = readSeal(bytes, tbs[1], budget);
  if (!seal) return undefined;
  let time = textOf(bytes, tbs[2]);
  const wrapped = tbs[2].tag === TAG.BIT_STRING && readTlv(bytes, tbs[2].start + 1, tbs[2].end);
  if (wrapped && (wrapped.tag === TAG.UTC || wrapped.tag === TAG.GENERALIZED)) time = textOf(bytes, wrapped);
  return { version, seal, time: readableTime(time), file: textOf(bytes, tbs[4]) };
}

async function firstReadable(doc, sources, read) {
  for (const src of sources) {
    const bytes = await readSignatureFile(doc, src);
    const found = bytes && read(bytes);
    if (found) return found;
  }
  return undefined;
}

/**
 * Every signature of an OFD Document as it declares itself: [{file, type, version, seal,
 * time, stamps: [{page (1-based, 0 when unknown), boundary}]}]. Nothing here is checked.
 */
export async function describeSignatures(doc) {
  if (!doc?.signaturesPath) return [];
  const list = await signatureList(doc);
  const out = [];
  for (const sig of list) {
    const value = await firstReadable(doc, sig.sources.slice(0, 1), readSignatureValue);
    const seal = value?.seal || (await firstReadable(doc, sig.sources.slice(1), (b) => readSeal(b)));
    out.push({
      file: sig.id,
      type: sig.type,
      version: value?.version ?? 0,
      seal: seal || null,
      time: value?.time || '',
      stamps: sig.stamps.map((s) => ({
        page: doc.pages.findIndex((p) => p.id === s.pageRef) + 1,
        boundary: s.box ? `${s.box.x} ${s.box.y} ${s.box.w} ${s.box.h}` : '',
      })),
    });
  }
  return out;
}
