import { describe, expect, it } from 'vitest';
import { CANVAS_ZOOM, FOCUS_ZOOM, boundingBox, fitViewport } from './fit';

describe('fit', () => {
  it.each([
    // The margin is (size - size/1.1)/2 rounded down: 1100 → 50, 700 → 31.
    ['fills the area less the margin', { x: 0, y: 0, width: 500, height: 319 }, CANVAS_ZOOM, { x: 50, y: 31, zoom: 2 }],
    ['scales by the tighter side', { x: 0, y: 0, width: 2000, height: 200 }, CANVAS_ZOOM, { x: 50, y: 300, zoom: 0.5 }],
    ['centres the box', { x: 100, y: 100, width: 1000, height: 100 }, CANVAS_ZOOM, { x: -50, y: 200, zoom: 1 }],
    ['never zooms out past the limit', { x: 0, y: 0, width: 10000, height: 10000 }, CANVAS_ZOOM, { x: -1950, y: -2150, zoom: 0.5 }],
    ['a focused node zooms to at most 1.2', { x: 0, y: 0, width: 132, height: 124 }, FOCUS_ZOOM, { x: 470.8, y: 275.6, zoom: 1.2 }],
    ['a single point gets the largest zoom', { x: 10, y: 10, width: 0, height: 0 }, CANVAS_ZOOM, { x: 530, y: 330, zoom: 2 }],
  ])('%s', (_, box, limits, expected) => {
    const view = fitViewport(box, { width: 1100, height: 700 }, limits);
    expect(view.zoom).toBeCloseTo(expected.zoom, 9);
    expect(view.x).toBeCloseTo(expected.x, 9);
    expect(view.y).toBeCloseTo(expected.y, 9);
  });

  it('the box of no boxes is none; of several, the union', () => {
    expect(boundingBox([])).toBeNull();
    expect(
      boundingBox([
        { x: 0, y: 10, width: 5, height: 5 },
        { x: -3, y: 40, width: 1, height: 2 },
      ]),
    ).toEqual({ x: -3, y: 10, width: 8, height: 32 });
  });
});
