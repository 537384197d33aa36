// Where an edge runs, in canvas units. The edge is drawn as two pieces split a
// little way from its source, so that the arrowhead, attached to the end of the
// first piece, sits near the source where it is seen before the edge
// disappears under a crowd of nodes.
import type { Point } from '../editor/layout';

/** Fraction of the way from source to target where the pieces meet and the arrow points. */
export const SPLIT_AT = 0.24;
/** Fraction of the way where the label sits. */
export const LABEL_AT = 0.18;

export interface EdgeGeometry {
  /** SVG path data of the piece from the source to the split point. */
  readonly firstPiece: string;
  /** SVG path data of the piece from the split point to the target. */
  readonly secondPiece: string;
  /** Where the pieces meet: the arrowhead's tip. */
  readonly split: Point;
  readonly labelAt: Point;
}

const lerp = (a: Point, b: Point, t: number): Point => ({ x: a.x + t * (b.x - a.x), y: a.y + t * (b.y - a.y) });

const at = (p: Point) => `${p.x},${p.y}`;

/**
 * The straight edge from `source` to `target` when `bend` is 0, else the
 * quadratic curve through the control point `bend` units off the midpoint,
 * to the right of the direction of travel as seen on screen (y points down)
 * for a positive bend, split at 0.24 by
 * de Casteljau's construction so that both pieces stay on the one curve.
 */
export function edgeGeometry(source: Point, target: Point, bend: number): EdgeGeometry {
  if (bend === 0) {
    const split = lerp(source, target, SPLIT_AT);
    return {
      firstPiece: `M${at(source)}L${at(split)}`,
      secondPiece: `M${at(split)}L${at(target)}`,
      split,
      labelAt: lerp(source, target, LABEL_AT),
    };
  }
  const dx = target.x - source.x;
  const dy = target.y - source.y;
  const d = Math.hypot(dx, dy) || 1;
  const mid = lerp(source, target, 0.5);
  const control = { x: mid.x + (bend * -dy) / d, y: mid.y + (bend * dx) / d };
  const a = lerp(source, control, SPLIT_AT);
  const b = lerp(control, target, SPLIT_AT);
  const split = lerp(a, b, SPLIT_AT);
  const u = 1 - LABEL_AT;
  return {
    firstPiece: `M${at(source)}Q${at(a)} ${at(split)}`,
    secondPiece: `M${at(split)}Q${at(b)} ${at(target)}`,
    split,
    labelAt: {
      x: u * u * source.x + 2 * u * LABEL_AT * control.x + LABEL_AT * LABEL_AT * target.x,
      y: u * u * source.y + 2 * u * LABEL_AT * control.y + LABEL_AT * LABEL_AT * target.y,
    },
  };
}
