import { describe, expect, it } from 'vitest';
import { video } from '../playlist/testing';
import { dashedStretches, edgeGeometry, piecePath, viewWindow } from './edgeGeometry';
import type { Piece } from './edgeGeometry';
import { buildEdges } from './edges';

const numbers = (path: string) => path.match(/-?[\d.]+(e-?\d+)?/g)!.map(Number);

function expectPoints(actual: number[], expected: number[]) {
  expect(actual).toHaveLength(expected.length);
  actual.forEach((value, i) => expect(value).toBeCloseTo(expected[i]!, 9));
}

describe('edge geometry', () => {
  it.each([
    // [source, target, bend, first piece, second piece, split, label]
    ['straight down', [0, 0], [0, 100], 0, [0, 0, 0, 24], [0, 24, 0, 100], [0, 24], [0, 18]],
    ['straight up, as from a node to its own top', [10, 120], [10, -6], 0, [10, 120, 10, 89.76], [10, 89.76, 10, -6], [10, 89.76], [10, 97.32]],
    // C = (50, 23); A = (12, 5.52); B = (62, 17.48); P = (24, 8.3904)
    ['curved, bending to the right of travel', [0, 0], [100, 0], 23, [0, 0, 12, 5.52, 24, 8.3904], [24, 8.3904, 62, 17.48, 100, 0], [24, 8.3904], [18, 6.7896]],
    ['curved the other way', [0, 0], [100, 0], -23, [0, 0, 12, -5.52, 24, -8.3904], [24, -8.3904, 62, -17.48, 100, 0], [24, -8.3904], [18, -6.7896]],
    ['ends that coincide stay finite', [5, 5], [5, 5], 46, [5, 5, 5, 5, 5, 5], [5, 5, 5, 5, 5, 5], [5, 5], [5, 5]],
  ] as const)('%s', (_, [sx, sy], [tx, ty], bend, first, second, split, label) => {
    const g = edgeGeometry({ x: sx, y: sy }, { x: tx, y: ty }, bend);
    expect(g.firstPiece.startsWith('M')).toBe(true);
    expect(/[LQ]/.exec(g.firstPiece)![0]).toBe(bend === 0 ? 'L' : 'Q');
    expectPoints(numbers(g.firstPiece), [...first]);
    expectPoints(numbers(g.secondPiece), [...second]);
    expectPoints([g.split.x, g.split.y], [...split]);
    expectPoints([g.labelAt.x, g.labelAt.y], [...label]);
  });

  it('the split point is the curve point at 0.24, so both pieces join into one curve', () => {
    const s = { x: 3, y: -40 };
    const t = { x: 250, y: 310 };
    const g = edgeGeometry(s, t, 46);
    const [, , ax, ay] = numbers(g.firstPiece) as [number, number, number, number];
    const [, , bx, by] = numbers(g.secondPiece) as [number, number, number, number];
    // A = S + 0.24·(C − S) gives back the control point C of the whole curve.
    const cx = (ax - 0.76 * s.x) / 0.24;
    const cy = (ay - 0.76 * s.y) / 0.24;
    expect(bx).toBeCloseTo(cx + 0.24 * (t.x - cx), 9);
    expect(by).toBeCloseTo(cy + 0.24 * (t.y - cy), 9);
    const on = (k: number, p: number, c: number, q: number) => (1 - k) ** 2 * p + 2 * (1 - k) * k * c + k ** 2 * q;
    expect(g.split.x).toBeCloseTo(on(0.24, s.x, cx, t.x), 9);
    expect(g.split.y).toBeCloseTo(on(0.24, s.y, cy, t.y), 9);
    expect(Math.hypot(cx - (s.x + t.x) / 2, cy - (s.y + t.y) / 2)).toBeCloseTo(46, 9);
  });

  it('draws an edge and its opposite on different sides of the line between their items', () => {
    const [ab, ba] = buildEdges([video('a', { next: 'b' }), video('b', { next: 'a' })]);
    const a = { x: 0, y: 0 };
    const b = { x: 0, y: 300 };
    const there = edgeGeometry(a, b, ab!.bend).split.x;
    const back = edgeGeometry(b, a, ba!.bend).split.x;
    expect(Math.sign(there)).toBe(-Math.sign(back));
    expect(Math.abs(there)).toBeGreaterThan(1);
  });
});

describe('dashed stretches', () => {
  const polylineLength = (piece: Piece, stretch: number, count: number) => {
    const steps = 2000 * count;
    const at = (t: number) => {
      const c = piece.control ?? { x: (piece.from.x + piece.to.x) / 2, y: (piece.from.y + piece.to.y) / 2 };
      const u = 1 - t;
      return { x: u * u * piece.from.x + 2 * u * t * c.x + t * t * piece.to.x, y: u * u * piece.from.y + 2 * u * t * c.y + t * t * piece.to.y };
    };
    let length = 0;
    for (let i = 0; i < 2000 * stretch; i++) {
      const a = at(i / steps);
      const b = at((i + 1) / steps);
      length += Math.hypot(b.x - a.x, b.y - a.y);
    }
    return { length, at };
  };

  it('leaves a short piece whole', () => {
    const piece = { from: { x: 0, y: 0 }, control: { x: 50, y: 23 }, to: { x: 100, y: 0 } };
    expect(dashedStretches(piece)).toMatchObject([{ piece, dashOffset: 0 }]);
  });

  it.each([
    ['a long line', { from: { x: 0, y: 0 }, control: null, to: { x: 6000, y: 8000 } }, 5],
    ['a long curve', { from: { x: 0, y: 0 }, control: { x: 5000, y: 46 }, to: { x: 11000, y: 0 } }, 6],
    ['a very long curve, in at most 32 stretches', { from: { x: 0, y: 0 }, control: { x: 60000, y: -46 }, to: { x: 120000, y: 300 } }, 32],
  ])('cuts %s into stretches that draw the same path with the dash pattern running on', (_, piece: Piece, count) => {
    const stretches = dashedStretches(piece);
    expect(stretches).toHaveLength(count);
    const { at } = polylineLength(piece, 0, count);
    stretches.forEach(({ piece: stretch, dashOffset }, i) => {
      const [x0, y0, ...rest] = numbers(piecePath(stretch));
      const [x1, y1] = rest.slice(-2);
      const start = at(i / count);
      const end = at((i + 1) / count);
      expect([x0, y0, x1, y1].map((v) => Math.round(v! * 1000) / 1000)).toEqual(
        [start.x, start.y, end.x, end.y].map((v) => Math.round(v * 1000) / 1000),
      );
      if (piece.control) {
        // The stretch's own control point keeps it on the curve: its middle is the curve's.
        const [cx, cy] = rest as [number, number];
        const mid = at((i + 0.5) / count);
        expect(0.25 * x0! + 0.5 * cx + 0.25 * x1!).toBeCloseTo(mid.x, 6);
        expect(0.25 * y0! + 0.5 * cy + 0.25 * y1!).toBeCloseTo(mid.y, 6);
      }
      expect(dashOffset).toBeCloseTo(polylineLength(piece, i, count).length, 1);
    });
  });
});

describe('view window', () => {
  const size = [580, 632] as const;
  it.each([
    [[0, 0, 1]],
    [[-12345.5, 6789.25, 0.5]],
    [[300, -40, 2]],
  ] as const)('holds the view %j grown by a view size on every side', (transform) => {
    const [tx, ty, zoom] = transform;
    const window = viewWindow(transform, ...size);
    const [w, h] = [size[0] / zoom, size[1] / zoom];
    const [left, top] = [-tx / zoom, -ty / zoom];
    expect(window.left).toBeLessThanOrEqual(left - w);
    expect(window.top).toBeLessThanOrEqual(top - h);
    expect(window.right).toBeGreaterThanOrEqual(left + 2 * w);
    expect(window.bottom).toBeGreaterThanOrEqual(top + 2 * h);
  });

  it('stays the same while the view pans a little or zooms within a power of two', () => {
    const at = viewWindow([-100, -100, 1], ...size);
    expect(viewWindow([-140, -90, 1], ...size)).toEqual(at);
    expect(viewWindow([-100, -100, 0.9], ...size)).toEqual(at);
    expect(viewWindow([-100, -100, 0.45], ...size)).not.toEqual(at);
  });
});
