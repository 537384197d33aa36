import type { Point } from '../editor/layout';
import type { PlaylistEdgeRecord } from './CanvasEdge';
import { NODE_HEIGHT, NODE_WIDTH } from './CanvasNode';
import type { PlaylistNode } from './CanvasNode';

/** How far beyond its two nodes an edge may reach: loops and fanned curves bow out. */
export const EDGE_REACH = 240;

/** An edge with the box it can be drawn in. */
export interface PlacedEdge {
  readonly edge: PlaylistEdgeRecord;
  readonly from: Point;
  readonly to: Point;
  readonly left: number;
  readonly top: number;
  readonly right: number;
  readonly bottom: number;
}

/** The edges with their boxes, what they were placed from, and the area they are drawn in. */
export interface Placed {
  readonly edges: readonly PlaylistEdgeRecord[];
  readonly nodes: readonly PlaylistNode[];
  readonly placed: readonly PlacedEdge[];
  readonly area: DrawingArea;
}

export interface DrawingArea {
  readonly left: number;
  readonly top: number;
  readonly right: number;
  readonly bottom: number;
}

/**
 * The edges' drawing is clipped to an area that holds every edge's box, widened to whole
 * tiles of this many units. WebKit repaints all that an unclipped drawing spills over
 * whenever one edge in it changes, which made each drag step in the desktop window repaint
 * most of the view; clipped, it repaints the changed edge's own box. Whole tiles keep the
 * area, and so the drawing, as it is while a drag moves a node within the playlist's bounds.
 */
const AREA_TILE = 1024;

function drawingArea(placed: readonly PlacedEdge[], previous: DrawingArea): DrawingArea {
  if (placed.length === 0) return NO_AREA;
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  for (const edge of placed) {
    left = Math.min(left, edge.left);
    top = Math.min(top, edge.top);
    right = Math.max(right, edge.right);
    bottom = Math.max(bottom, edge.bottom);
  }
  const area = {
    left: Math.floor(left / AREA_TILE) * AREA_TILE,
    top: Math.floor(top / AREA_TILE) * AREA_TILE,
    right: Math.ceil(right / AREA_TILE) * AREA_TILE,
    bottom: Math.ceil(bottom / AREA_TILE) * AREA_TILE,
  };
  const same =
    area.left === previous.left && area.top === previous.top && area.right === previous.right && area.bottom === previous.bottom;
  return same ? previous : area;
}

const NO_AREA: DrawingArea = { left: 0, top: 0, right: 0, bottom: 0 };
export const NOTHING_PLACED: Placed = { edges: [], nodes: [], placed: [], area: NO_AREA };
const placedByRecord = new WeakMap<PlaylistEdgeRecord, PlacedEdge>();

/**
 * Each edge with its box. While the nodes stay, an edge whose record stands where it stood
 * keeps its box without a lookup, so that an edit costs a comparison per edge; otherwise an
 * edge whose record and nodes' places stayed keeps the box it had.
 */
export function placeEdges(edges: readonly PlaylistEdgeRecord[], nodes: readonly PlaylistNode[], previous: Placed): Placed {
  const reuse = nodes === previous.nodes && edges.length === previous.edges.length;
  let places: Map<string, Point> | null = null;
  const placed: PlacedEdge[] = [];
  edges.forEach((edge, at) => {
    if (reuse && previous.edges[at] === edge) {
      const before = previous.placed[at];
      if (before?.edge === edge) {
        placed.push(before);
        return;
      }
    }
    places ??= new Map(nodes.map((node) => [node.id, node.position]));
    const from = places.get(edge.source);
    const to = places.get(edge.target);
    if (!from || !to) return;
    // A drag moves a few nodes: the edges of the others keep their boxes, and their runs stay.
    const before = placedByRecord.get(edge);
    if (before?.from === from && before.to === to) {
      placed.push(before);
      return;
    }
    const reach = EDGE_REACH + Math.abs(edge.data?.bend ?? 0);
    const fresh = {
      edge,
      from,
      to,
      left: Math.min(from.x, to.x) - reach,
      top: Math.min(from.y, to.y) - reach,
      right: Math.max(from.x, to.x) + NODE_WIDTH + reach,
      bottom: Math.max(from.y, to.y) + NODE_HEIGHT + reach,
    };
    placedByRecord.set(edge, fresh);
    placed.push(fresh);
  });
  return { edges, nodes, placed, area: drawingArea(placed, previous.area) };
}
