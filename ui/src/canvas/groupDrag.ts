import type { Point } from '../editor/layout';
import type { PlaylistEdgeRecord } from './CanvasEdge';
import { NODE_HEIGHT, NODE_WIDTH } from './CanvasNode';
import type { Box } from './edgeGeometry';
import { EDGE_REACH } from './edgePlacement';

export interface Move {
  readonly id: string;
  readonly position?: Point;
}

/**
 * Which moves of a group drag's steps change what is in sight: the grabbed node's, those of
 * nodes in the view where they are drawn or where they go, and those of both ends of every
 * edge in the view where it is drawn or where it goes. The others can stay where they are
 * drawn until the drag ends, so that a step among thousands of selected nodes remakes only
 * the few in view (an edge between two moved nodes moves with them; one to a node that
 * stays bends).
 *
 * Made on a drag's first step: the toolkit sends the same nodes in the same order on every
 * step, so a step is looked at by the moves' places in that list, without a lookup by id or
 * a new object per node, as it runs on every pointer move.
 */
export class GroupDragSight {
  private readonly ids: readonly string[];
  /** Where each moved node is drawn now, x and y by its place among the moves. */
  private readonly drawn: Float64Array;
  /** Per edge with a moved end: the places of its ends among the moves (-1 for an end that stays). */
  private readonly ends: Int32Array;
  /** Per such edge: where an end that stays is, and how far the edge reaches beyond its ends. */
  private readonly fixed: Float64Array;
  private readonly wanted: Uint8Array;

  constructor(moves: readonly Move[], drawnAt: ReadonlyMap<string, Point>, edges: readonly PlaylistEdgeRecord[]) {
    this.ids = moves.map((move) => move.id);
    const place = new Map(this.ids.map((id, at) => [id, at]));
    this.drawn = new Float64Array(moves.length * 2);
    this.ids.forEach((id, at) => {
      const where = drawnAt.get(id) ?? moves[at]!.position ?? { x: 0, y: 0 };
      this.drawn[at * 2] = where.x;
      this.drawn[at * 2 + 1] = where.y;
    });
    const ends: number[] = [];
    const fixed: number[] = [];
    for (const edge of edges) {
      const source = place.get(edge.source) ?? -1;
      const target = place.get(edge.target) ?? -1;
      if (source < 0 && target < 0) continue;
      const stays = source < 0 ? drawnAt.get(edge.source) : target < 0 ? drawnAt.get(edge.target) : { x: 0, y: 0 };
      if (!stays) continue;
      ends.push(source, target);
      fixed.push(stays.x, stays.y, EDGE_REACH + Math.abs(edge.data?.bend ?? 0));
    }
    this.ends = Int32Array.from(ends);
    this.fixed = Float64Array.from(fixed);
    this.wanted = new Uint8Array(moves.length);
  }

  /** Whether `moves` are the nodes this was made for, in the same order. */
  fits(moves: readonly Move[]): boolean {
    const last = this.ids.length - 1;
    return moves.length === this.ids.length && (last < 0 || (moves[0]!.id === this.ids[0] && moves[last]!.id === this.ids[last]));
  }

  /** The moves of one step worth drawing, as given; from then on they are taken as drawn there. */
  step<M extends Move>(moves: readonly M[], view: Box, grabbed: string | null): M[] {
    const { drawn, ends, fixed, wanted } = this;
    wanted.fill(0);
    const to = (at: number, axis: 0 | 1) => {
      const position = moves[at]!.position;
      return position ? (axis === 0 ? position.x : position.y) : drawn[at * 2 + axis]!;
    };
    for (let at = 0; at < moves.length; at++) {
      if (
        moves[at]!.id === grabbed ||
        meets(to(at, 0), to(at, 1), to(at, 0), to(at, 1), 0, view) ||
        meets(drawn[at * 2]!, drawn[at * 2 + 1]!, drawn[at * 2]!, drawn[at * 2 + 1]!, 0, view)
      ) {
        wanted[at] = 1;
      }
    }
    for (let edge = 0; edge < ends.length / 2; edge++) {
      const source = ends[edge * 2]!;
      const target = ends[edge * 2 + 1]!;
      const reach = fixed[edge * 3 + 2]!;
      const stayX = fixed[edge * 3]!;
      const stayY = fixed[edge * 3 + 1]!;
      const inSight =
        meets(
          source < 0 ? stayX : to(source, 0),
          source < 0 ? stayY : to(source, 1),
          target < 0 ? stayX : to(target, 0),
          target < 0 ? stayY : to(target, 1),
          reach,
          view,
        ) ||
        meets(
          source < 0 ? stayX : drawn[source * 2]!,
          source < 0 ? stayY : drawn[source * 2 + 1]!,
          target < 0 ? stayX : drawn[target * 2]!,
          target < 0 ? stayY : drawn[target * 2 + 1]!,
          reach,
          view,
        );
      if (!inSight) continue;
      if (source >= 0) wanted[source] = 1;
      if (target >= 0) wanted[target] = 1;
    }
    const kept: M[] = [];
    for (let at = 0; at < moves.length; at++) {
      if (wanted[at] === 0) continue;
      const move = moves[at]!;
      kept.push(move);
      if (move.position) {
        drawn[at * 2] = move.position.x;
        drawn[at * 2 + 1] = move.position.y;
      }
    }
    return kept;
  }
}

/** Whether the box of nodes at (ax, ay) and (bx, by), widened by `reach`, meets `view`. */
function meets(ax: number, ay: number, bx: number, by: number, reach: number, view: Box): boolean {
  return (
    Math.min(ax, bx) - reach <= view.right &&
    view.left <= Math.max(ax, bx) + NODE_WIDTH + reach &&
    Math.min(ay, by) - reach <= view.bottom &&
    view.top <= Math.max(ay, by) + NODE_HEIGHT + reach
  );
}
