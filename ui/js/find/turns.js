// Gives the page its turn during a long background search: after a slice of work the
// search waits for a later task, so that input and drawing go first.
import { nextTask } from '../engine/next-task.js';

const SLICE_MS = 12;
let since = 0;

/** Resolves at once within a slice, in a later task once the slice is spent. */
export async function yieldTurn() {
  const now = performance.now();
  if (now - since < SLICE_MS) return;
  await nextTask();
  since = performance.now();
}
