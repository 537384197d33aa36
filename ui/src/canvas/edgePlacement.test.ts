import { describe, expect, it } from 'vitest';
import type { KeyedItem } from '../editor/derived';
import type { Point } from '../editor/layout';
import { image, jumps, video } from '../playlist/testing';
import type { Item } from '../playlist/types';
import { arrivingPoint, leavingPoint } from './CanvasNode';
import { edgeGeometry } from './edgeGeometry';
import { NOTHING_PLACED, placeEdges } from './edgePlacement';
import type { Placed } from './edgePlacement';
import { buildFlowEdges, buildNodes } from './flowElements';

const keyed = (items: Item[]): KeyedItem[] => items.map((item, i) => ({ key: `k${i}`, item }));

function place(items: Item[], positions: Map<string, Point>, previous: Placed = NOTHING_PLACED): Placed {
  const nodes = buildNodes(
    {
      items: keyed(items),
      playStart: '',
      positions,
      selectedId: null,
      mediaUrl: (file) => file,
      initialLayout: () => new Map(),
    },
    [],
  );
  return placeEdges(buildFlowEdges(keyed(items), null, []), nodes, previous);
}

// Loops, a fan of parallel links (bent curves), a link back, and nodes on both sides of
// the origin, far apart.
const items = [
  video('a', { next: 'a', serial_triggers: jumps([1, 'b'], [2, 'b'], [3, 'b'], [4, 'c']) }),
  image('b', { next: 'a' }),
  video('c', { next: 'b', serial_triggers: jumps([5, 'c']) }),
];
const positions = new Map<string, Point>([
  ['a', { x: -2500, y: -130 }],
  ['b', { x: 40, y: 3100 }],
  ['c', { x: 1700, y: -900 }],
]);

describe('the edges drawing area', () => {
  it('holds every edge, its curve and its arrowhead, whatever side of the origin the nodes stand', () => {
    const { placed, area } = place(items, positions);
    expect(placed.length).toBeGreaterThan(6);
    // The arrowhead reaches 12.5 stroke widths of the widest stroke (2.5) from its piece's end.
    const margin = 32;
    for (const { edge, from, to } of placed) {
      const { first, second } = edgeGeometry(leavingPoint(from), arrivingPoint(to), edge.data!.bend);
      for (const point of [first.from, first.control, first.to, second.control, second.to]) {
        if (point === null) continue;
        expect(point.x - margin).toBeGreaterThanOrEqual(area.left);
        expect(point.y - margin).toBeGreaterThanOrEqual(area.top);
        expect(point.x + margin).toBeLessThanOrEqual(area.right);
        expect(point.y + margin).toBeLessThanOrEqual(area.bottom);
      }
    }
  });

  it('stays the same while a node moves within it, and grows when one leaves it', () => {
    const first = place(items, positions);
    const nudged = place(items, new Map(positions).set('c', { x: 1703, y: -898 }), first);
    expect(nudged.area).toBe(first.area);

    const far = place(items, new Map(positions).set('c', { x: 9000, y: -900 }), nudged);
    expect(far.area.right).toBeGreaterThanOrEqual(9000);
    expect({ ...far.area, right: first.area.right }).toEqual(first.area);
  });
});
