import { describe, expect, it } from 'vitest';

import { previewPlacement } from './previewPlacement';

describe('hover preview placement in a 1100 x 720 window', () => {
  it.each([
    ['room on both sides', 100, 100, { anchorX: 116, anchorY: 116, flipX: false, flipY: false }],
    ['exactly 256 px from the right edge stays right', 844, 100, { anchorX: 860, anchorY: 116, flipX: false, flipY: false }],
    ['255 px from the right edge turns left', 845, 100, { anchorX: 829, anchorY: 116, flipX: true, flipY: false }],
    ['200 px from the right edge: box ends 16 px left of the pointer', 900, 100, { anchorX: 884, anchorY: 116, flipX: true, flipY: false }],
    ['exactly 256 px above the bottom stays below', 100, 464, { anchorX: 116, anchorY: 480, flipX: false, flipY: false }],
    ['near the bottom turns up', 100, 700, { anchorX: 116, anchorY: 684, flipX: false, flipY: true }],
    ['near the bottom-right corner turns both ways', 1090, 715, { anchorX: 1074, anchorY: 699, flipX: true, flipY: true }],
  ])('%s', (_, x, y, placement) => {
    expect(previewPlacement(x, y, 1100, 720)).toEqual(placement);
  });
});
