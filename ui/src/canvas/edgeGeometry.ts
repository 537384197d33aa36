// Where an edge runs, in canvas units. The edge is drawn as two pieces split a
// little way from its source, so that the arrowhead, attached to the end of the
// first piece, sits near the source where it is seen before the edge
// disappears under a crowd of nodes.
import type { Point } from '../editor/layout';

/** Fraction of the way from source to target where the pieces meet and the arrow points. */
export const SPLIT_AT = 0.24;
/** Fraction of the way where the label sits. */
export const LABEL_AT = 0.18;

/** A straight line (no control point) or a quadratic curve, in canvas units. */
export interface Piece {
  readonly from: Point;
  readonly control: Point | null;
  readonly to: Point;
}

export interface EdgeGeometry {
  /** From the source to the split point. */
  readonly first: Piece;
  /** From the split point to the target. */
  readonly second: Piece;
  /** SVG path data of the first piece. */
  readonly firstPiece: string;
  /** SVG path data of the second piece. */
  readonly secondPiece: string;
  /** Where the pieces meet: the arrowhead's tip. */
  readonly split: Point;
  readonly labelAt: Point;
}

const lerp = (a: Point, b: Point, t: number): Point => ({ x: a.x + t * (b.x - a.x), y: a.y + t * (b.y - a.y) });

const at = (p: Point) => `${p.x},${p.y}`;

/** SVG path data of a piece. */
export function piecePath({ from, control, to }: Piece): string {
  return control ? `M${at(from)}Q${at(control)} ${at(to)}` : `M${at(from)}L${at(to)}`;
}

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
    const first = { from: source, control: null, to: split };
    const second = { from: split, control: null, to: target };
    return { first, second, firstPiece: piecePath(first), secondPiece: piecePath(second), split, labelAt: lerp(source, target, LABEL_AT) };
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
  const first = { from: source, control: a, to: split };
  const second = { from: split, control: b, to: target };
  return {
    first,
    second,
    firstPiece: piecePath(first),
    secondPiece: piecePath(second),
    split,
    labelAt: {
      x: u * u * source.x + 2 * u * LABEL_AT * control.x + LABEL_AT * LABEL_AT * target.x,
      y: u * u * source.y + 2 * u * LABEL_AT * control.y + LABEL_AT * LABEL_AT * target.y,
    },
  };
}

/** A stretch of a dashed piece, and where in the dash pattern it starts. */
export interface DashedStretch {
  readonly piece: Piece;
  /** The piece's length before this stretch, for stroke-dashoffset. */
  readonly dashOffset: number;
  /** A box the stretch lies within (that of its points and control point). */
  readonly box: Box;
}

/** An axis-aligned box by its edges, in canvas units. */
export interface Box {
  readonly left: number;
  readonly top: number;
  readonly right: number;
  readonly bottom: number;
}

// Called for every stretch of every dashed edge in view, so it takes its three points as
// they are rather than gathering them into lists.
function boxOf(a: Point, b: Point, c: Point): Box {
  return {
    left: Math.min(a.x, b.x, c.x),
    top: Math.min(a.y, b.y, c.y),
    right: Math.max(a.x, b.x, c.x),
    bottom: Math.max(a.y, b.y, c.y),
  };
}

export function boxesMeet(a: Box, b: Box): boolean {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

/** No stretch of a dashed piece is longer than this, in canvas units… */
const DASHED_STRETCH = 2000;
/** …unless the piece would need more stretches than this. */
const MAX_DASHED_STRETCHES = 32;

// Five-point Gauss–Legendre nodes and weights on [0, 1]: exact enough for the length of
// a stretch of a gently bent quadratic.
const GAUSS = [
  [0.5, 0.28444444444444444],
  [0.2307653449471585, 0.2393143352496832],
  [0.7692346550528415, 0.2393143352496832],
  [0.04691007703066802, 0.11846344252809454],
  [0.953089922969332, 0.11846344252809454],
] as const;

function quadraticLength(p0: Point, p1: Point, p2: Point): number {
  let sum = 0;
  for (const [t, w] of GAUSS) {
    const dx = 2 * (1 - t) * (p1.x - p0.x) + 2 * t * (p2.x - p1.x);
    const dy = 2 * (1 - t) * (p1.y - p0.y) + 2 * t * (p2.y - p1.y);
    sum += w * Math.hypot(dx, dy);
  }
  return sum;
}

/**
 * A dashed piece cut into stretches that together draw exactly the piece, each starting
 * where the dash pattern left off. The browser works out every dash of a path whenever it
 * paints any part of it; a piece across a long playlist's circle holds thousands of dashes,
 * and repainting them for every step of a drag nearby costs whole frames. Cut up, only the
 * stretches near what changed are painted again.
 */
export function dashedStretches(piece: Piece): DashedStretch[] {
  const { from, control, to } = piece;
  const chord = Math.hypot(to.x - from.x, to.y - from.y);
  const count = Math.min(MAX_DASHED_STRETCHES, Math.max(1, Math.ceil(chord / DASHED_STRETCH)));
  if (count === 1) return [{ piece, dashOffset: 0, box: boxOf(from, control ?? from, to) }];
  const stretches: DashedStretch[] = [];
  let done = 0;
  for (let i = 0; i < count; i++) {
    const t0 = i / count;
    const t1 = (i + 1) / count;
    let stretch: Piece;
    if (control) {
      // The stretch of the curve between t0 and t1 is itself a quadratic curve; its
      // control point is the curve's blossom at (t0, t1).
      const point = (t: number) => lerp(lerp(from, control, t), lerp(control, to, t), t);
      const blossom = lerp(lerp(from, control, t1), lerp(control, to, t1), t0);
      stretch = { from: point(t0), control: blossom, to: point(t1) };
    } else {
      stretch = { from: lerp(from, to, t0), control: null, to: lerp(from, to, t1) };
    }
    stretches.push({ piece: stretch, dashOffset: done, box: boxOf(stretch.from, stretch.control ?? stretch.from, stretch.to) });
    done += stretch.control ? quadraticLength(stretch.from, stretch.control, stretch.to) : chord / count;
  }
  return stretches;
}

/**
 * Where drawing a long piece is worth it: the view grown by about one view size on every
 * side, snapped to a grid whose cells are the view's larger side rounded up to a power of
 * two. It changes only when the view moves by a cell or zooms past a power of two, so what
 * is drawn from it is redrawn seldom while panning. `transform` is [x₀, y₀, zoom].
 */
export function viewWindow(transform: readonly [number, number, number], width: number, height: number): Box {
  const [tx, ty, zoom] = transform;
  const left = -tx / zoom;
  const top = -ty / zoom;
  const right = left + width / zoom;
  const bottom = top + height / zoom;
  const cell = 2 ** Math.ceil(Math.log2(Math.max(width / zoom, height / zoom, 1)));
  return {
    left: (Math.floor(left / cell) - 1) * cell,
    top: (Math.floor(top / cell) - 1) * cell,
    right: (Math.floor(right / cell) + 2) * cell,
    bottom: (Math.floor(bottom / cell) + 2) * cell,
  };
}
