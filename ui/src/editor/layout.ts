import { traversalOrder } from '../playlist/references';
import type { PlaylistFile } from '../playlist/types';

export interface Point {
  readonly x: number;
  readonly y: number;
}

const MIN_RADIUS = 180;
const RADIUS_PER_ITEM = 30;

/**
 * Where every item's node first stands: on a circle around (r, r), the first
 * item of the traversal order at the top and the rest clockwise (y points
 * down). Items sharing an id share one entry, the later one's place.
 */
export function initialLayout(doc: PlaylistFile): Map<string, Point> {
  const order = traversalOrder(doc);
  const n = order.length;
  const positions = new Map<string, Point>();
  if (n <= 1) {
    for (const item of order) positions.set(item.id, { x: 0, y: 0 });
    return positions;
  }
  const r = Math.max(MIN_RADIUS, RADIUS_PER_ITEM * n);
  order.forEach((item, i) => {
    const a = (2 * Math.PI * i) / n - Math.PI / 2;
    positions.set(item.id, { x: r + r * Math.cos(a), y: r + r * Math.sin(a) });
  });
  return positions;
}
