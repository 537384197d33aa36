// What the canvas's own gestures and keys mean, apart from the events that carry them: which
// nodes a box takes, which node lies under the pointer, where a group moves.
import type { Point } from '../editor/layout';
import type { Spacing } from '../editor/groupOperations';
import { NODE_HEIGHT, NODE_WIDTH } from './CanvasNode';
import type { Rect } from './fit';

/** What the gestures need of a node: its item's id and where it stands. */
export interface PlacedNode {
  readonly position: Point;
  readonly data: { readonly label: string; readonly isSelected: boolean };
}

/** How far one press of an arrow key moves the selected nodes, in canvas units. */
export const ARROW_STEP = 10;

/**
 * How far apart the items of one drop of several files stand: a node and a gap, the gap
 * below wide enough for the label of an arrow running between two rows.
 */
export const DROP_SPACING: Spacing = { x: NODE_WIDTH + 48, y: NODE_HEIGHT + 72 };

/** The box two corners span, whichever way the pointer went. */
export function boxBetween(a: Point, b: Point): Rect {
  return { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), width: Math.abs(a.x - b.x), height: Math.abs(a.y - b.y) };
}

/** The ids of the nodes a selection box touches: any overlap counts, so a sweep need not cover whole nodes. */
export function idsInBox(nodes: readonly PlacedNode[], box: Rect): string[] {
  const ids: string[] = [];
  for (const { position, data } of nodes) {
    if (
      position.x <= box.x + box.width &&
      position.x + NODE_WIDTH >= box.x &&
      position.y <= box.y + box.height &&
      position.y + NODE_HEIGHT >= box.y
    ) {
      ids.push(data.label);
    }
  }
  return ids;
}

/** The node drawn at the point: of nodes that overlap, the later one, as it is drawn above. */
export function nodeAt<N extends PlacedNode>(nodes: readonly N[], point: Point): N | null {
  for (let at = nodes.length - 1; at >= 0; at--) {
    const { position } = nodes[at]!;
    const dx = point.x - position.x;
    const dy = point.y - position.y;
    if (dx >= 0 && dx <= NODE_WIDTH && dy >= 0 && dy <= NODE_HEIGHT) return nodes[at]!;
  }
  return null;
}

/** Where the selected nodes go when moved by (dx, dy), by item id. */
export function selectionMovedBy(nodes: readonly PlacedNode[], dx: number, dy: number): Map<string, Point> {
  const moves = new Map<string, Point>();
  for (const { position, data } of nodes) {
    if (data.isSelected) moves.set(data.label, { x: position.x + dx, y: position.y + dy });
  }
  return moves;
}

/** Where the nodes of one drag came to rest, by item id. */
export function restingPlaces(nodes: readonly PlacedNode[]): Map<string, Point> {
  return new Map(nodes.map(({ position, data }) => [data.label, { x: position.x, y: position.y }]));
}

export type CanvasKeyAction =
  | { readonly kind: 'delete' }
  | { readonly kind: 'select all' }
  | { readonly kind: 'select none' }
  | { readonly kind: 'move'; readonly dx: number; readonly dy: number };

const ARROWS: Record<string, readonly [number, number]> = {
  ArrowLeft: [-1, 0],
  ArrowRight: [1, 0],
  ArrowUp: [0, -1],
  ArrowDown: [0, 1],
};

/** What a key pressed on the canvas asks for; null for a key the canvas leaves to others. */
export function canvasKeyAction(key: {
  readonly key: string;
  readonly ctrlKey: boolean;
  readonly metaKey: boolean;
  readonly altKey: boolean;
}): CanvasKeyAction | null {
  const command = key.ctrlKey || key.metaKey;
  if (key.altKey) return null;
  if (command) return key.key === 'a' || key.key === 'A' ? { kind: 'select all' } : null;
  if (key.key === 'Delete' || key.key === 'Backspace') return { kind: 'delete' };
  if (key.key === 'Escape') return { kind: 'select none' };
  const arrow = ARROWS[key.key];
  return arrow ? { kind: 'move', dx: arrow[0] * ARROW_STEP, dy: arrow[1] * ARROW_STEP } : null;
}

/** A text field takes its own keys: Backspace there edits the text, not the canvas. */
export function isTextEntry(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable) return true;
  const tag = target.tagName;
  return tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT';
}
