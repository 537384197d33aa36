import { describe, expect, it } from 'vitest';
import type { Point } from '../editor/layout';
import type { PlaylistEdgeRecord } from './CanvasEdge';
import { NODE_WIDTH } from './CanvasNode';
import { GroupDragSight } from './groupDrag';

const view = { left: 0, top: 0, right: 1000, bottom: 700 };
const edge = (source: string, target: string, bend = 0) =>
  ({ id: `${source}-${target}`, source, target, data: { kind: 'next', label: null, bend, linked: false } }) as unknown as PlaylistEdgeRecord;

describe('a step of a group drag', () => {
  it('moves the nodes and edge ends that are in view before or after the step, and the grabbed node', () => {
    // Each selected node moves 200 to the right; `u…` stay.
    const drawn: [string, number, number, boolean][] = [
      ['grabbed far away', 9000, 9000, true],
      ['in view', 100, 100, true],
      ['far to the left', -3000, 100, true],
      ['coming into view', -NODE_WIDTH - 100, 100, true],
      ['leaving the view', 950, 100, true],
      ['linked to a stayer in view', -3000, 300, true],
      ['u in view', 500, 300, false],
      ['above, linked across the view', 500, -5000, true],
      ['below, linked across the view', 500, 5000, true],
      ['linked to a far stayer', 5000, 5000, true],
      ['u far', 5000, 5300, false],
      ['linked to a far node out of view, by a wide bend', 1200 - 200, 1200, true],
      ['far selected end of the bent edge', 1200 - 200, 1800, true],
    ];
    const drawnAt = new Map<string, Point>(drawn.map(([id, x, y]) => [id, { x, y }]));
    const moves = drawn.filter(([, , , moving]) => moving).map(([id, x, y]) => ({ id, type: 'position', position: { x: x + 200, y } }));
    const edges = [
      edge('linked to a stayer in view', 'u in view'),
      edge('above, linked across the view', 'below, linked across the view'),
      edge('linked to a far stayer', 'u far'),
      edge('linked to a far node out of view, by a wide bend', 'far selected end of the bent edge', -2000),
      edge('u in view', 'u far'),
    ];
    const sight = new GroupDragSight(moves, drawnAt, edges);
    const kept = sight.step(moves, view, 'grabbed far away');
    expect(kept.map((move) => move.id).sort()).toEqual(
      [
        'grabbed far away',
        'in view',
        'coming into view',
        'leaving the view',
        'linked to a stayer in view',
        'above, linked across the view',
        'below, linked across the view',
        'linked to a far node out of view, by a wide bend',
        'far selected end of the bent edge',
      ].sort(),
    );
    // The kept moves are the toolkit's own, unchanged.
    expect(kept).toContain(moves[1]);
  });

  it('remembers where it let nodes be drawn, so that a node leaving the view is moved once more and then left', () => {
    const drawnAt = new Map<string, Point>([
      ['a', { x: 900, y: 100 }],
      ['b', { x: 100, y: 100 }],
    ]);
    const stepTo = (dx: number) => [
      { id: 'a', position: { x: 900 + dx, y: 100 } },
      { id: 'b', position: { x: 100 + dx, y: 100 } },
    ];
    const sight = new GroupDragSight(stepTo(0), drawnAt, []);
    const ids = (dx: number) => sight.step(stepTo(dx), view, 'b').map((move) => move.id);
    // a is drawn in view, then drawn beyond it, then stays there while the drag goes on.
    expect([ids(50), ids(200), ids(300), ids(-300)]).toEqual([['a', 'b'], ['a', 'b'], ['b'], ['a', 'b']]);
    expect(sight.fits(stepTo(0))).toBe(true);
    expect(sight.fits(stepTo(0).reverse())).toBe(false);
    expect(sight.fits(stepTo(0).slice(1))).toBe(false);
  });
});
