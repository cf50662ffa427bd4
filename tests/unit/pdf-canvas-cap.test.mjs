// The on-screen canvas cap and the rotation rule of the PDF adapter (pure arithmetic).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cappedScale, absoluteRotation, MAX_CANVAS_SIDE } from '../../ui/js/pdf/render.js';

test('the cap binds on the longer side and leaves small canvases alone', () => {
  const cases = [
    // [base width, base height, asked scale, expected pixel size after the cap]
    [2384, 3370, (3000 * 2.5) / 2384, [5795, 8192]], // A0 at 3000 CSS px and ratio 2.5
    [3370, 2384, 4, [8192, 5795]],
    [612, 792, 1, [612, 792]],
    [612, 792, 8192 / 792, [6330, 8192]], // exactly at the limit
    [100, 100, 200, [8192, 8192]], // square: side and pixel limits meet
  ];
  for (const [w, h, scale, [pw, ph]] of cases) {
    const s = cappedScale(w, h, scale);
    assert.deepEqual([Math.round(w * s), Math.round(h * s)], [pw, ph], `${w}×${h} at ${scale}`);
    assert.ok(Math.max(w, h) * s <= MAX_CANVAS_SIDE + 1e-6);
  }
  assert.ok(Math.abs(cappedScale(2384, 3370, (3000 * 2.5) / 2384) - 2.4309) < 1e-4);
});

test('the angle handed to the library adds the page own rotation to the view rotation', () => {
  const cases = [[0, 0, 0], [90, 0, 90], [90, 270, 0], [90, 90, 180], [270, 180, 90], [undefined, 90, 90], [180, 180, 0]];
  for (const [own, view, want] of cases) assert.equal(absoluteRotation({ rotate: own }, view), want, `${own}+${view}`);
});
