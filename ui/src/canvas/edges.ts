// The arrows between items, derived from the document on every redraw: one pass
// over the items and their serial triggers, then one grouping pass.
import { imageTimeout, isImage } from '../playlist/itemRules';
import { makeResolver } from '../playlist/references';
import type { Item } from '../playlist/types';

export type EdgeKind = 'next' | 'serial';

export interface PlaylistEdge {
  /** "next-<source id>" or "serial-<source id>-<trigger index>". */
  readonly id: string;
  readonly kind: EdgeKind;
  /** List places of the end items, so that items sharing an id stay apart. */
  readonly source: number;
  readonly target: number;
  readonly label: string | null;
  /** Place in the fan of edges that join the same two items; 0 draws it straight. */
  readonly curveOffset: number;
  /**
   * How far, and to which side, the curve bows off the straight line from
   * source to target: the offset, measured on the side of the direction from
   * the pair's earlier item to its later one. Taken along each edge's own
   * direction instead, an edge from A to B at -23 and one from B to A at +23
   * would bow to the same side and be drawn one over the other.
   */
  readonly bend: number;
}

type Unbent = Omit<PlaylistEdge, 'curveOffset' | 'bend'>;

/** Distance between neighbouring edges that join the same two items. */
export const PARALLEL_EDGE_SPACING = 46;

function nextLabel(item: Item): string | null {
  // Labelled for what the editor calls an image only: how a player times an item of
  // another type is the simulator's assumption (playsAsImage), not something to draw.
  if (!isImage(item)) return null;
  return `${String(imageTimeout(item))}s`;
}

/**
 * Every item's `next` edge (unless it leads back to the item itself) and one
 * edge per serial trigger (a self-jump included), in document order. Empty or
 * unresolvable targets draw nothing.
 */
export function buildEdges(items: readonly Item[]): PlaylistEdge[] {
  const resolve = makeResolver(items);
  const edges: Unbent[] = [];
  items.forEach((item, source) => {
    if (item.next) {
      const target = resolve(item.next);
      if (target >= 0 && target !== source) {
        edges.push({ id: `next-${item.id}`, kind: 'next', source, target, label: nextLabel(item) });
      }
    }
    item.serial_triggers.forEach((trigger, index) => {
      const target = trigger.jump_to ? resolve(trigger.jump_to) : -1;
      if (target < 0) return;
      edges.push({
        id: `serial-${item.id}-${index}`,
        kind: 'serial',
        source,
        target,
        label: String(trigger.receive),
      });
    });
  });
  return withCurveOffsets(edges);
}

/**
 * Edges that join the same two items, in either direction, fan out around the
 * straight line so that none hides another: k edges get offsets spaced 46
 * apart and centred on 0, in the order they were built.
 */
function withCurveOffsets(edges: readonly Unbent[]): PlaylistEdge[] {
  const groups = new Map<string, number[]>();
  edges.forEach((edge, at) => {
    const pair = edge.source < edge.target ? `${edge.source} ${edge.target}` : `${edge.target} ${edge.source}`;
    const group = groups.get(pair);
    if (group) group.push(at);
    else groups.set(pair, [at]);
  });
  const offsets = new Array<number>(edges.length).fill(0);
  for (const group of groups.values()) {
    const k = group.length;
    if (k === 1) continue;
    group.forEach((at, j) => {
      offsets[at] = (j - (k - 1) / 2) * PARALLEL_EDGE_SPACING;
    });
  }
  return edges.map((edge, at) => {
    const curveOffset = offsets[at]!;
    const bend = edge.source > edge.target ? -curveOffset : curveOffset;
    return { ...edge, curveOffset, bend: bend === 0 ? 0 : bend };
  });
}
