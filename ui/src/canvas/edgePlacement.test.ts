import { describe, expect, it } from 'vitest';
import type { KeyedItem } from '../editor/model';
import type { Point } from '../editor/layout';
import { image, jumps, video } from '../playlist/testing';
import type { Item } from '../playlist/types';
import { arrivingPoint, leavingPoint } from './CanvasNode';
import { edgeGeometry } from './edgeGeometry';
import { NOTHING_PLACED, placeEdges } from './edgePlacement';
import type { Placed } from './edgePlacement';
import { NO_EDGES, NO_NODES, buildFlowEdges, buildNodes } from './flowElements';
import type { EdgeBuild, NodeBuild } from './flowElements';

/** The canvas's lists and placement, each built from the one before, as an editing session builds them. */
class Session {
  keyed: KeyedItem[];
  nodes: NodeBuild = NO_NODES;
  edges: EdgeBuild = NO_EDGES;
  placement: Placed = NOTHING_PLACED;

  constructor(items: Item[], positions: Map<string, Point>) {
    this.keyed = items.map((item, i) => ({ key: `k${i}`, item }));
    this.update(this.keyed, positions);
  }

  update(keyed: KeyedItem[], positions: Map<string, Point>): Placed {
    this.keyed = keyed;
    this.nodes = buildNodes(
      { items: keyed, playStart: '', positions, selectedIds: new Set(), mediaUrl: (file) => file, resolve: () => 0, initialLayout: () => new Map() },
      this.nodes,
    );
    // Edits here change no id or file.
    this.edges = buildFlowEdges(keyed, null, this.edges, this.edges === NO_EDGES);
    return (this.placement = placeEdges(this.edges, this.nodes.nodes, this.placement));
  }

  /** The same lists placed with nothing to go on. */
  placedAfresh(): Placed {
    return placeEdges({ records: [...this.edges.records], patch: null }, [...this.nodes.nodes], NOTHING_PLACED);
  }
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

const boxes = (placement: Placed) => placement.placed.map((box) => box && { ...box, edge: box.edge.id });

describe('edge placement', () => {
  it('draws in an area that holds every edge, its curve and its arrowhead, whatever side of the origin the nodes stand', () => {
    const { placed, area } = new Session(items, positions).placement;
    expect(placed.length).toBeGreaterThan(6);
    // The arrowhead reaches 12.5 stroke widths of the widest stroke (2.5) from its piece's end.
    const margin = 32;
    for (const box of placed) {
      const { first, second } = edgeGeometry(leavingPoint(box!.from), arrivingPoint(box!.to), box!.edge.data!.bend);
      for (const point of [first.from, first.control, first.to, second.control, second.to]) {
        if (point === null) continue;
        expect(point.x - margin).toBeGreaterThanOrEqual(area.left);
        expect(point.y - margin).toBeGreaterThanOrEqual(area.top);
        expect(point.x + margin).toBeLessThanOrEqual(area.right);
        expect(point.y + margin).toBeLessThanOrEqual(area.bottom);
      }
    }
  });

  it('after edits and moves places each edge as placing everything afresh does, and keeps the area while it holds them', () => {
    const session = new Session(items, positions);
    const first = session.placement;

    // An edit that moves one link: only the patched records are placed again.
    const edited = [...session.keyed];
    edited[2] = { ...edited[2]!, item: { ...edited[2]!.item, serial_triggers: jumps([5, 'a']) } };
    const afterEdit = session.update(edited, positions);
    expect(afterEdit.edges).not.toBe(first.edges);
    expect(boxes(afterEdit)).toEqual(boxes(session.placedAfresh()));
    expect(afterEdit.area).toBe(first.area);

    // A small move stays within the area; a long one grows it on that side only.
    const nudged = session.update(session.keyed, new Map(positions).set('c', { x: 1703, y: -898 }));
    expect(boxes(nudged)).toEqual(boxes(session.placedAfresh()));
    expect(nudged.area).toBe(first.area);
    const far = session.update(session.keyed, new Map(positions).set('c', { x: 9000, y: -900 }));
    expect(boxes(far)).toEqual(boxes(session.placedAfresh()));
    expect(far.area.right).toBeGreaterThanOrEqual(9000);
    expect({ ...far.area, right: first.area.right }).toEqual(first.area);
  });

  it('keeps the box of every edge an edit left alone when links come before it in the list', () => {
    const session = new Session(items, positions);
    const first = session.placement;
    // "b" loses its `next` and "c" gains a link to "a": "c"'s own serial edge moves along the list.
    const edited = session.keyed.map((entry, i) =>
      i === 1 ? { ...entry, item: { ...entry.item, next: '' } } : i === 2 ? { ...entry, item: { ...entry.item, next: 'a' } } : entry,
    );
    const after = session.update(edited, positions);
    expect(boxes(after)).toEqual(boxes(session.placedAfresh()));
    const serialOfC = (placement: Placed) => placement.placed.find((box) => box?.edge.id === 'serial-c-0');
    expect(serialOfC(after)).toBe(serialOfC(first));
    expect(after.placed.indexOf(serialOfC(after)!)).not.toBe(first.placed.indexOf(serialOfC(first)!));
    // Each edge names its source node's place, by which the canvas draws edges in runs.
    expect(after.placed.map((box) => box!.sourceAt)).toEqual(after.placed.map((box) => session.keyed.findIndex((entry) => entry.key === box!.edge.source)));
  });
});
