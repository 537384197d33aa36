import type { Point } from '../editor/layout';
import type { PlaylistEdgeRecord } from './CanvasEdge';
import { NODE_HEIGHT, NODE_WIDTH } from './CanvasNode';
import { boxesMeet } from './edgeGeometry';
import type { Box } from './edgeGeometry';
import { edgeBox } from './edgePlacement';

export interface Move {
  readonly id: string;
  readonly position?: Point;
}

/**
 * The moves of one step of a group drag that change what is in sight: the grabbed node's,
 * those of nodes in `view` where they are drawn or where they go, and those of both ends of
 * every edge in `view` where it is drawn or where it goes. Everything else can stay where it
 * is drawn until the drag ends, so that a step among thousands of selected nodes remakes only
 * the few in view (an edge between two moved nodes moves with them; one to a node that
 * stays bends).
 */
export function movesInSight<M extends Move>(
  moves: readonly M[],
  drawnAt: ReadonlyMap<string, Point>,
  edges: readonly PlaylistEdgeRecord[],
  view: Box,
  grabbed: string | null,
): M[] {
  const goingTo = new Map<string, Point>();
  for (const move of moves) if (move.position) goingTo.set(move.id, move.position);
  const wanted = new Set<string>();
  if (grabbed !== null) wanted.add(grabbed);
  for (const [id, to] of goingTo) {
    const at = drawnAt.get(id);
    if (boxesMeet(nodeBox(to), view) || (at !== undefined && boxesMeet(nodeBox(at), view))) wanted.add(id);
  }
  for (const edge of edges) {
    const sourceTo = goingTo.get(edge.source);
    const targetTo = goingTo.get(edge.target);
    if (sourceTo === undefined && targetTo === undefined) continue;
    const sourceAt = drawnAt.get(edge.source);
    const targetAt = drawnAt.get(edge.target);
    if (sourceAt === undefined || targetAt === undefined) continue;
    if (!boxesMeet(edgeBox(edge, sourceTo ?? sourceAt, targetTo ?? targetAt), view) && !boxesMeet(edgeBox(edge, sourceAt, targetAt), view)) continue;
    if (sourceTo !== undefined) wanted.add(edge.source);
    if (targetTo !== undefined) wanted.add(edge.target);
  }
  return moves.filter((move) => wanted.has(move.id));
}

function nodeBox({ x, y }: Point): Box {
  return { left: x, top: y, right: x + NODE_WIDTH, bottom: y + NODE_HEIGHT };
}
