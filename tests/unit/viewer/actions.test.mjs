// The action table and the event bus: key matching and precedence, enabling, labels, and
// listeners that throw or remove themselves.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { addAction, actionForKey, runAction, actionLabel, actionIds } from '../../../ui/js/app/actions.js';
import { createEventBus } from '../../../ui/js/app/event-bus.js';

const key = (k, mods = {}) => ({ key: k, ctrlKey: false, metaKey: false, shiftKey: false, ...mods });

let selection = '';
const ran = [];
addAction('t.copy', { label: () => `复制（${selection.length}）`, run: () => ran.push('copy'), enabled: () => !!selection, keys: ['Ctrl+C'] });
addAction('t.escape', { label: 'esc', run: () => ran.push('esc'), keys: ['Escape'], prevent: true });
addAction('t.next', { label: 'next', run: () => ran.push('next'), keys: ['PageDown', 'ArrowRight'] });
addAction('t.plus', { label: 'plus', run: () => ran.push('plus'), keys: ['+', '='] });
addAction('t.fit', { label: 'fit', run: () => ran.push('fit'), keys: ['Ctrl+0'] });
addAction('t.anyC', { label: 'c', run: () => ran.push('anyC'), keys: ['Ctrl+C'] });

test('keys: the first enabled matching row wins, a disabled one falls through', () => {
  const cases = [
    // [event, in a text field, expected {id, prevent} or null]
    [key('c', { ctrlKey: true }), false, { id: 't.anyC', prevent: true }], // nothing selected
    [key('C', { metaKey: true }), false, { id: 't.anyC', prevent: true }],
    [key('c'), false, null],
    [key('ArrowRight', { ctrlKey: true }), false, { id: 't.next', prevent: false }], // any modifiers
    [key('PageDown'), false, { id: 't.next', prevent: false }],
    [key('+', { shiftKey: true }), false, { id: 't.plus', prevent: false }],
    [key('='), false, { id: 't.plus', prevent: false }],
    [key('0'), false, null],
    [key('0', { ctrlKey: true }), false, { id: 't.fit', prevent: true }],
    [key('Escape'), true, { id: 't.escape', prevent: true }],
    [key('PageDown'), true, null], // a text field keeps its keys
  ];
  for (const [e, inTextField, want] of cases) {
    assert.deepEqual(actionForKey(e, { inTextField }), want, `${e.key} ${JSON.stringify(e)}`);
  }
  selection = 'abc';
  assert.deepEqual(actionForKey(key('c', { ctrlKey: true })), { id: 't.copy', prevent: true });
});

test('runAction runs only enabled rows; labels may be worked out when asked', () => {
  ran.length = 0;
  selection = '';
  runAction('t.copy');
  runAction('t.unknown');
  selection = 'abcd';
  assert.equal(actionLabel('t.copy'), '复制（4）');
  runAction('t.copy');
  assert.deepEqual(ran, ['copy']);
});

test('a row added before another is tried first', () => {
  addAction('t.nextFirst', { label: 'n', run: () => {}, keys: ['PageDown'] }, { before: 't.next' });
  const ids = actionIds();
  assert.ok(ids.indexOf('t.nextFirst') < ids.indexOf('t.next'));
  assert.equal(actionForKey(key('PageDown')).id, 't.nextFirst');
});

test('event bus: listeners in order, a throwing one does not stop the rest, off and the returned remover', () => {
  const bus = createEventBus();
  const seen = [];
  const errors = console.error;
  console.error = () => {};
  try {
    bus.on('x', (d) => seen.push(['a', d.n]));
    bus.on('x', () => { throw new Error('boom'); });
    const remove = bus.on('x', (d) => seen.push(['c', d.n]));
    const removeSelf = bus.on('x', () => { seen.push(['once']); removeSelf(); });
    bus.dispatch('x', { n: 1 });
    remove();
    bus.dispatch('x', { n: 2 });
    bus.dispatch('y', { n: 3 });
  } finally {
    console.error = errors;
  }
  assert.deepEqual(seen, [['a', 1], ['c', 1], ['once'], ['a', 2]]);
});
