import type { Point } from '../editor/layout';
import type { PlaylistEdgeRecord } from './CanvasEdge';
import { NODE_HEIGHT, NODE_WIDTH } from './CanvasNode';
import type { PlaylistNode } from './CanvasNode';
import type { Box } from './edgeGeometry';
import type { EdgeList } from './flowElements';

/** How far beyond its two nodes an edge may reach: loops and fanned curves bow out. */
export const EDGE_REACH = 240;

/** An edge with the box it can be drawn in. */
export interface PlacedEdge extends Box {
  readonly edge: PlaylistEdgeRecord;
  readonly from: Point;
  readonly to: Point;
  /** The source node's place in the node list: edges are drawn in runs of neighbouring sources. */
  readonly sourceAt: number;
}

/**
 * The edges with their boxes, place by place (null where an end has no node), what they
 * were placed from, and the area they are drawn in.
 */
export interface Placed {
  readonly edges: readonly PlaylistEdgeRecord[];
  readonly nodes: readonly PlaylistNode[];
  /** Each node's place in the node list, by id. */
  readonly places: ReadonlyMap<string, number>;
  readonly placed: readonly (PlacedEdge | null)[];
  readonly area: DrawingArea;
}

/** The area the edges are drawn in, in canvas units. */
export type DrawingArea = Box;

/**
 * The edges' drawing is clipped to an area that holds every edge's box, widened to whole
 * tiles of this many units. WebKit repaints all that an unclipped drawing spills over
 * whenever one edge in it changes, which made each drag step in the desktop window repaint
 * most of the view; clipped, it repaints the changed edge's own box. Whole tiles keep the
 * area, and so the drawing, as it is while a drag moves a node within the playlist's bounds.
 * The area grows to take in new boxes and is worked out afresh when most boxes are new.
 */
const AREA_TILE = 1024;

const NO_AREA: DrawingArea = { left: 0, top: 0, right: 0, bottom: 0 };

function drawingArea(boxes: readonly (PlacedEdge | null)[], grown: DrawingArea): DrawingArea {
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  if (grown !== NO_AREA) ({ left, top, right, bottom } = grown);
  for (const box of boxes) {
    if (box === null) continue;
    left = Math.min(left, box.left);
    top = Math.min(top, box.top);
    right = Math.max(right, box.right);
    bottom = Math.max(bottom, box.bottom);
  }
  if (left === Infinity) return NO_AREA;
  const area = {
    left: Math.floor(left / AREA_TILE) * AREA_TILE,
    top: Math.floor(top / AREA_TILE) * AREA_TILE,
    right: Math.ceil(right / AREA_TILE) * AREA_TILE,
    bottom: Math.ceil(bottom / AREA_TILE) * AREA_TILE,
  };
  return area;
}

/** `area`, or `before` itself when they are alike, so that the drawing is not touched. */
function kept(area: DrawingArea, before: DrawingArea): DrawingArea {
  const same = area.left === before.left && area.top === before.top && area.right === before.right && area.bottom === before.bottom;
  return same ? before : area;
}

export const NOTHING_PLACED: Placed = { edges: [], nodes: [], places: new Map(), placed: [], area: NO_AREA };

/** An edge with its box; `before` itself while the record and both ends stayed. */
function placeEdge(
  edge: PlaylistEdgeRecord,
  nodes: readonly PlaylistNode[],
  places: ReadonlyMap<string, number>,
  before: PlacedEdge | null | undefined,
): PlacedEdge | null {
  const sourceAt = places.get(edge.source);
  const targetAt = places.get(edge.target);
  if (sourceAt === undefined || targetAt === undefined) return null;
  const from = nodes[sourceAt]!.position;
  const to = nodes[targetAt]!.position;
  // A drag moves a few nodes: the edges of the others keep their boxes, and their runs stay.
  if (before?.edge === edge && before.from === from && before.to === to && before.sourceAt === sourceAt) return before;
  const reach = EDGE_REACH + Math.abs(edge.data?.bend ?? 0);
  const fresh = {
    edge,
    from,
    to,
    sourceAt,
    left: Math.min(from.x, to.x) - reach,
    top: Math.min(from.y, to.y) - reach,
    right: Math.max(from.x, to.x) + NODE_WIDTH + reach,
    bottom: Math.max(from.y, to.y) + NODE_HEIGHT + reach,
  };
  return fresh;
}

/** The box each record of the last placement had: found by place while the records stand where they stood. */
function boxesBefore(previous: Placed): (edge: PlaylistEdgeRecord, at: number) => PlacedEdge | null | undefined {
  let byRecord: Map<PlaylistEdgeRecord, PlacedEdge> | null = null;
  return (edge, at) => {
    if (previous.edges[at] === edge) return previous.placed[at];
    if (byRecord === null) {
      byRecord = new Map();
      for (const box of previous.placed) if (box !== null) byRecord.set(box.edge, box);
    }
    return byRecord.get(edge);
  };
}

/**
 * Each edge with its box. An edit that patched a few records of the last list while the
 * nodes stayed places those records only; otherwise every edge is looked at, and one
 * whose record and nodes' places stayed keeps the box it had.
 */
export function placeEdges(list: EdgeList, nodes: readonly PlaylistNode[], previous: Placed): Placed {
  const edges = list.records;
  if (edges === previous.edges && nodes === previous.nodes) return previous;
  const places = nodes === previous.nodes ? previous.places : new Map(nodes.map((node, at) => [node.id, at]));
  if (nodes === previous.nodes && list.patch?.from === previous.edges) {
    const placed = previous.placed.slice();
    const fresh: (PlacedEdge | null)[] = [];
    for (const at of list.patch.places) fresh.push((placed[at] = placeEdge(edges[at]!, nodes, places, placed[at])));
    return { edges, nodes, places, placed, area: kept(drawingArea(fresh, previous.area), previous.area) };
  }
  const before = boxesBefore(previous);
  const fresh: (PlacedEdge | null)[] = [];
  const placed = edges.map((edge, at) => {
    const old = before(edge, at);
    const box = placeEdge(edge, nodes, places, old);
    if (box !== old) fresh.push(box);
    return box;
  });
  const area = fresh.length * 2 > placed.length ? drawingArea(placed, NO_AREA) : drawingArea(fresh, previous.area);
  return { edges, nodes, places, placed, area: kept(area, previous.area) };
}
