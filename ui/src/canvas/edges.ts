// The arrows between items: the edges leaving each item, then one pass that fans out
// edges joining the same two items. The canvas keeps each item's edges while the item and
// the references it can reach stay as they are (see flowElements).
import { imageTimeout, isImage } from '../playlist/itemRules';
import { makeResolver } from '../playlist/references';
import type { Resolver } from '../playlist/references';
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

/** An edge before the fan of its pair is known. */
export type UnbentEdge = Omit<PlaylistEdge, 'curveOffset' | 'bend'>;

/** Distance between neighbouring edges that join the same two items. */
export const PARALLEL_EDGE_SPACING = 46;

function nextLabel(item: Item): string | null {
  // Labelled for what the editor calls an image only: how a player times an item of
  // another type is the simulator's assumption (playsAsImage), not something to draw.
  if (!isImage(item)) return null;
  return `${String(imageTimeout(item))}s`;
}

/**
 * The edges leaving the item at list place `source`: its `next` edge (unless it leads
 * back to the item itself) and one edge per serial trigger (a self-jump included).
 * Empty or unresolvable targets draw nothing.
 */
export function edgesLeaving(item: Item, source: number, resolve: Resolver): UnbentEdge[] {
  const edges: UnbentEdge[] = [];
  if (item.next) {
    const target = resolve(item.next);
    if (target >= 0 && target !== source) {
      edges.push({ id: `next-${item.id}`, kind: 'next', source, target, label: nextLabel(item) });
    }
  }
  item.serial_triggers.forEach((trigger, index) => {
    const target = trigger.jump_to ? resolve(trigger.jump_to) : -1;
    if (target < 0) return;
    edges.push({ id: `serial-${item.id}-${index}`, kind: 'serial', source, target, label: String(trigger.receive) });
  });
  return edges;
}

/** Every item's edges, in document order. */
export function buildEdges(items: readonly Item[]): PlaylistEdge[] {
  const resolve = makeResolver(items);
  const leaving = items.map((item, source) => edgesLeaving(item, source, resolve));
  const offsets = curveOffsets(leaving);
  return leaving.flat().map((edge, at) => ({ ...edge, curveOffset: offsets[at]!, bend: bendOf(edge, offsets[at]!) }));
}

/**
 * Edges that join the same two items, in either direction, fan out around the straight
 * line so that none hides another: k edges get offsets spaced 46 apart and centred on 0,
 * in the order they were built. Answered in that order, for the edges of `leaving` (each
 * item's edges, by list place) one after the other.
 *
 * A pair's edges are those of its two items towards each other, and the earlier item's
 * come first; so each edge's place in its fan is counted in the two short lists alone,
 * without grouping every edge of the document.
 */
export function curveOffsets(leaving: readonly (readonly UnbentEdge[])[]): Float64Array {
  const offsets = new Float64Array(leaving.reduce((sum, edges) => sum + edges.length, 0));
  let at = 0;
  leaving.forEach((edges, source) => {
    for (let index = 0; index < edges.length; index++) offsets[at++] = offsetInFan(leaving, source, index);
  });
  return offsets;
}

/** The offset of the `index`th edge leaving item `source` (see curveOffsets). */
export function offsetInFan(leaving: readonly (readonly UnbentEdge[])[], source: number, index: number): number {
  const edges = leaving[source]!;
  const { target } = edges[index]!;
  const towards = (from: number, to: number) => {
    let count = 0;
    for (const edge of leaving[from]!) if (edge.target === to) count++;
    return count;
  };
  // Earlier edges of this item towards the same target come first in the fan.
  let place = 0;
  for (let before = 0; before < index; before++) if (edges[before]!.target === target) place++;
  const alike = towards(source, target);
  const back = source === target ? 0 : towards(target, source);
  const k = alike + back;
  return k > 1 ? ((source < target ? place : back + place) - (k - 1) / 2) * PARALLEL_EDGE_SPACING : 0;
}

/** The bend for an edge at `curveOffset` in its fan (see PlaylistEdge.bend). */
export function bendOf(edge: UnbentEdge, curveOffset: number): number {
  const bend = edge.source > edge.target ? -curveOffset : curveOffset;
  return bend === 0 ? 0 : bend;
}
