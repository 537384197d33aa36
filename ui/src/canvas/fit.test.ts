import { describe, expect, it } from 'vitest';
import { initialLayout } from '../editor/layout';
import { playlist, video } from '../playlist/testing';
import {
  CANVAS_ZOOM,
  FOCUS_ZOOM,
  LOWEST_ZOOM,
  READABLE_ZOOM,
  boundingBox,
  fitViewport,
  openingViewport,
  plannedViewMove,
  wholeViewLimits,
} from './fit';
import type { Rect, ViewRequest, ZoomLimits } from './fit';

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

describe('the lowest zoom for the whole playlist', () => {
  // The area of the tests above: the fitted box fills 1000 by 638 of it.
  const area = { width: 1100, height: 700 };
  const nodeBoxes = (n: number): Rect[] => {
    const items = Array.from({ length: n }, (_, i) => video(`v${i}`));
    return [...initialLayout(playlist('v0', items)).values()].map((p) => ({ ...p, width: 132, height: 124 }));
  };
  const inArea = (box: Rect, view: { x: number; y: number; zoom: number }) =>
    box.x * view.zoom + view.x >= 0 &&
    box.y * view.zoom + view.y >= 0 &&
    (box.x + box.width) * view.zoom + view.x <= area.width &&
    (box.y + box.height) * view.zoom + view.y <= area.height;

  // On the circle of n items (radius 30·n from 7 items on) the box is 2r + 124 high,
  // which the area's 638 units of height must hold.
  it.each([
    [10, CANVAS_ZOOM.min, true],
    [28, 638 / (2 * 840 + 124), true],
    [80, 638 / (2 * 2400 + 124), true],
    // No fixed floor: 500 items on the circle still fit whole, at about 0.02.
    [500, 638 / (2 * 15000 + 124), true],
    // Only where a node would be under a pixel across does the zoom stop.
    [2000, LOWEST_ZOOM, false],
  ])('%i items: lowest zoom %f, every node in view after a fit: %s', (n, lowest, allInView) => {
    const boxes = nodeBoxes(n);
    const limits = wholeViewLimits(boundingBox(boxes), area);
    expect(limits.min).toBeCloseTo(lowest, 9);
    expect(limits.max).toBe(CANVAS_ZOOM.max);
    const view = fitViewport(boundingBox(boxes)!, area, limits);
    expect(boxes.every((box) => inArea(box, view))).toBe(allInView);
  });

  it('a playlist that fits at the canvas limits keeps exactly those limits', () => {
    expect(wholeViewLimits(boundingBox(nodeBoxes(10)), area)).toBe(CANVAS_ZOOM);
    expect(wholeViewLimits(boundingBox(nodeBoxes(1)), area)).toBe(CANVAS_ZOOM);
    expect(wholeViewLimits(null, area)).toBe(CANVAS_ZOOM);
    // Not yet measured: nothing to fit into, so nothing to lower.
    expect(wholeViewLimits(boundingBox(nodeBoxes(80)), { width: 0, height: 0 })).toBe(CANVAS_ZOOM);
  });
});

describe('moving the view', () => {
  const area = { width: 1100, height: 700 };
  // Too large to fit at the canvas's lowest zoom: the whole view zooms out further.
  const box = { x: 0, y: 0, width: 4000, height: 4000 };
  const elsewhere = { x: 3, y: 4, zoom: 1 };

  // The editor's moves take 350 ms so the author sees where the view went; the first view
  // and the author's own fit button jump. The browser tests check only where a move ends.
  it.each<[ViewRequest, ZoomLimits, number]>([
    ['focus', FOCUS_ZOOM, 350],
    ['zoom to fit', wholeViewLimits(box, area), 350],
    ['fit button', wholeViewLimits(box, area), 0],
  ])('%s: fitted within its limits, over %i ms', (request, limits, duration) => {
    expect(plannedViewMove(request, box, area, elsewhere)).toEqual({ viewport: fitViewport(box, area, limits), duration });
  });

  it('the first view is the opening view, around the start item', () => {
    const start = { x: 2000, y: 1000, width: 132, height: 124 };
    expect(plannedViewMove('first view', box, area, elsewhere, start)).toEqual({ viewport: openingViewport(box, start, area), duration: 0 });
  });

  it('a jump to where the view already is, or a move to show nothing, is no move', () => {
    expect(plannedViewMove('fit button', box, area, fitViewport(box, area, wholeViewLimits(box, area)))).toBeNull();
    expect(plannedViewMove('zoom to fit', null, area, elsewhere)).toBeNull();
  });
});

describe('the opening view', () => {
  const area = { width: 1100, height: 700 };
  const start = { x: 1000, y: 500, width: 132, height: 124 };
  // The area holds 1000 by 638 of the box; at zoom 0.5 that is 2000 by 1276.
  it.each([
    ['a playlist that fits at zoom 0.5 is fitted whole', { x: 0, y: 0, width: 2000, height: 1276 }, fitViewport({ x: 0, y: 0, width: 2000, height: 1276 }, area, CANVAS_ZOOM)],
    ['a small playlist is fitted at up to zoom 2', { x: 900, y: 400, width: 400, height: 300 }, fitViewport({ x: 900, y: 400, width: 400, height: 300 }, area, CANVAS_ZOOM)],
    [
      'a wider one is centred on its start item, readable',
      { x: 0, y: 0, width: 2001, height: 1276 },
      { x: 550 - 1066 * READABLE_ZOOM, y: 350 - 562 * READABLE_ZOOM, zoom: READABLE_ZOOM },
    ],
    [
      'a taller one too',
      { x: 0, y: 0, width: 100, height: 5000 },
      { x: 550 - 1066 * READABLE_ZOOM, y: 350 - 562 * READABLE_ZOOM, zoom: READABLE_ZOOM },
    ],
  ])('%s', (_, box, expected) => {
    expect(openingViewport(box, start, area)).toEqual(expected);
  });

  it('shows nothing for no nodes; fits whole when no node is the start or the area is not measured yet', () => {
    expect(openingViewport(null, null, area)).toBeNull();
    const box = { x: 0, y: 0, width: 9000, height: 9000 };
    expect(openingViewport(box, null, area)).toEqual(fitViewport(box, area, CANVAS_ZOOM));
    const unmeasured = { width: 0, height: 0 };
    expect(openingViewport(box, start, unmeasured)).toEqual(fitViewport(box, unmeasured, CANVAS_ZOOM));
  });
});
