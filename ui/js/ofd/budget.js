// The work one page render may do (../limits.js): objects drawn, composite objects
// expanded, characters laid out. What passes the budget is left out and the page says it
// was cut; a long render gives the page its turn every few milliseconds and stops when
// its signal fires.

import { LIMITS } from '../limits.js';
import { throwIfAborted } from '../engine/interface.js';
import { nextTask } from '../engine/next-task.js';
import { truncation } from './xml.js';

/** A fresh budget for one page render, cancelled by `signal` when given. */
export function pageBudget(signal, sliceMs = LIMITS.sliceMs) {
  return { objects: LIMITS.pageObjects, chars: LIMITS.pageChars, cut: new Set(), since: now(), units: [], signal, sliceMs };
}

const now = () => (globalThis.performance ? performance.now() : Date.now());

// A render context made without a budget (a test's, say) gets one at first use.
const budgetOf = (rc) => (rc.budget ||= pageBudget());

/** Takes one object from the budget; false (and the page marked cut) once it is spent. */
export function takeObject(rc) {
  const b = budgetOf(rc);
  if (b.objects <= 0) { b.cut.add('objects'); return false; }
  b.objects -= 1;
  return true;
}

/** How many characters an object with `objectLeft` of its own share left may still draw. */
export function charRoom(rc, objectLeft) {
  return Math.max(0, Math.min(budgetOf(rc).chars, objectLeft));
}

/** Spends `n` characters; `cut` tells that the text had more. */
export function spendChars(rc, n, cut) {
  const b = budgetOf(rc);
  b.chars -= n;
  if (cut) b.cut.add('chars');
}

/**
 * Runs `draw` with the composite unit `id` marked as being expanded; a unit met again inside
 * itself is left out (noted once per render) instead of drawing itself without end.
 */
export async function expandingUnit(rc, id, draw) {
  const b = budgetOf(rc);
  if (b.units.includes(id)) {
    b.loops ||= new Set();
    if (!b.loops.has(id)) { b.loops.add(id); console.warn('复合对象引用自身，已跳过', id); }
    return undefined;
  }
  if (b.units.length >= LIMITS.compositeDepth) throw new Error('复合对象嵌套过深');
  b.units.push(id);
  try {
    return await draw();
  } finally {
    b.units.pop();
  }
}

/** Rejects with an AbortError once the render's signal has fired. */
export function checkCancelled(rc) {
  throwIfAborted(rc.budget?.signal);
}

/**
 * Gives the page its turn when the render has run for a time slice; rejects with an
 * AbortError when the render was cancelled, before and after the turn.
 */
export async function breathe(rc) {
  const b = budgetOf(rc);
  throwIfAborted(b.signal);
  if (now() - b.since < (b.sliceMs ?? LIMITS.sliceMs)) return;
  await nextTask();
  throwIfAborted(b.signal);
  b.since = now();
}

/** Marks the page cut when the parsed part that `node` belongs to lost elements nested too deep. */
export function noteTrimmed(rc, node) {
  if (truncation(node)) budgetOf(rc).cut.add('depth');
}

/** Marks the page cut by an image left out for its size. */
export function noteOversized(rc) {
  budgetOf(rc).cut.add('image');
}

/** The pixel budget of one image in the words of a note ("7500 万"). */
const pixelBudgetText = () => `${Math.round(LIMITS.imagePixels / 1e4)} 万`;

/** The note for a page the budget cut, or undefined. */
export function cutNote(rc) {
  const cut = rc.budget?.cut;
  if (!cut?.size) return undefined;
  const notes = [];
  if (cut.has('objects')) notes.push(`本页内容过多，只绘制了前 ${LIMITS.pageObjects} 个对象`);
  else if (cut.has('chars')) notes.push('本页文字过多，只绘制了其中一部分');
  if (cut.has('depth')) notes.push(`本页内容层级过深，已省略第 ${LIMITS.xmlDepth} 层以下的部分`);
  if (cut.has('image')) notes.push(`本页有图片过大（超过 ${pixelBudgetText()}像素），未绘制`);
  return notes.join('；');
}
