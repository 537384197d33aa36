// Our own layered placement rather than a layout library's: elkjs took 100–200 ms for a
// 50-item loop and seconds for 2,000 items, too slow for the layout a large play-root
// opens with. A playlist is mostly loops of `next` links with a few triggers between them,
// so layers counted from each group's entry, in the order the links are first walked, read
// well without crossing minimisation, and cost time in proportion to the items and links.
import { makeResolver } from '../playlist/references';
import type { PlaylistFile } from '../playlist/types';
import type { Point } from './layout';

export interface NodeSize {
  readonly width: number;
  readonly height: number;
}

const NODE_GAP = 40;
const LAYER_GAP = 60;
/** Between the columns one long group is folded into. */
const FOLD_GAP = 80;
/** Between groups, side by side and row above row. */
const GROUP_GAP = 160;
/** A group is folded into columns no shorter than this many layers. */
const SHORTEST_FOLD = 4;
/** How many foldings and row widths are tried; enough to match any view's proportions. */
const MOST_FOLDS = 80;
/** Width over height of the view the layout is shaped for, when the caller knows none. */
export const DEFAULT_VIEW_ASPECT = 1.6;

const UNSEEN = -1;

interface Graph {
  /** Unique ids in list order: items sharing an id share one place. */
  readonly ids: readonly string[];
  /** For each id's index, the indices it leads to: `next` first, then serial triggers. */
  readonly successors: readonly (readonly number[])[];
  /** For each id's index, where its `next` leads, or -1. */
  readonly next: readonly number[];
}

function linkGraph(doc: PlaylistFile): Graph {
  const ids: string[] = [];
  const indexOf = new Map<string, number>();
  for (const item of doc.playlist) {
    if (!indexOf.has(item.id)) {
      indexOf.set(item.id, ids.length);
      ids.push(item.id);
    }
  }
  const resolve = makeResolver(doc.playlist);
  const target = (ref: string) => {
    const at = resolve(ref);
    return at < 0 ? -1 : indexOf.get(doc.playlist[at]!.id)!;
  };
  const successors = ids.map(() => [] as number[]);
  const next = ids.map(() => -1);
  for (const item of doc.playlist) {
    const from = indexOf.get(item.id)!;
    if (item.next) {
      const to = target(item.next);
      if (to >= 0 && to !== from && next[from] === -1) next[from] = to;
    }
    const refs = [...(item.next ? [item.next] : []), ...item.serial_triggers.map((trigger) => trigger.jump_to)];
    for (const ref of refs) {
      const to = target(ref);
      if (to >= 0 && to !== from && !successors[from]!.includes(to)) successors[from]!.push(to);
    }
  }
  return { ids, successors, next };
}

/**
 * Depth-first from `root` over the nodes of `group` not walked yet, in link order: each
 * node's discovery rank goes into `order`. Answers the links that do not close a loop;
 * left out, the loops leave an acyclic graph whose layers put every kept link downwards,
 * so no link threads back up through every layer. Iterative: a chain may be thousands long.
 */
function walkForward(graph: Graph, root: number, groupOf: readonly number[], walked: number[], order: number[]): [number, number][] {
  const group = groupOf[root]!;
  const kept: [number, number][] = [];
  const onPath = new Set<number>([root]);
  const stack: [node: number, next: number][] = [[root, 0]];
  walked[root] = order.length;
  order.push(root);
  while (stack.length > 0) {
    const top = stack[stack.length - 1]!;
    const [node, at] = top;
    const targets = graph.successors[node]!;
    if (at === targets.length) {
      onPath.delete(node);
      stack.pop();
      continue;
    }
    top[1] = at + 1;
    const to = targets[at]!;
    if (groupOf[to] !== group || onPath.has(to)) continue;
    kept.push([node, to]);
    if (walked[to] !== UNSEEN) continue;
    walked[to] = order.length;
    order.push(to);
    onPath.add(to);
    stack.push([to, 0]);
  }
  return kept;
}

/**
 * The groups laid out apart, each a list of nodes with its entry first: the items reached
 * from the start and those not reached are never in one group, and within each, items
 * joined by `next` share a group. The start's group comes first, then the groups its
 * triggers reach in the order reached, then the unreached ones in list order.
 */
function groupsOf(graph: Graph, start: number): number[][] {
  const n = graph.ids.length;
  const reached = new Array<boolean>(n).fill(false);
  const queue: number[] = [];
  if (start >= 0) {
    reached[start] = true;
    queue.push(start);
  }
  for (let at = 0; at < queue.length; at++) {
    for (const to of graph.successors[queue[at]!]!) {
      if (!reached[to]) {
        reached[to] = true;
        queue.push(to);
      }
    }
  }
  const parent = Array.from({ length: n }, (_, i) => i);
  const find = (i: number): number => {
    while (parent[i] !== i) {
      parent[i] = parent[parent[i]!]!;
      i = parent[i]!;
    }
    return i;
  };
  graph.next.forEach((to, from) => {
    if (to >= 0 && reached[to] === reached[from]) parent[find(from)] = find(to);
  });
  // Reached nodes in the order the walk from the start met them, then the rest in list order.
  const visiting = [...queue, ...graph.ids.map((_, i) => i).filter((i) => !reached[i])];
  const members = new Map<number, number[]>();
  for (const node of visiting) {
    const root = find(node);
    const list = members.get(root);
    if (list) list.push(node);
    else members.set(root, [node]);
  }
  return [...members.values()];
}

/** One group's nodes by layer, each layer in the order its nodes were walked. */
function layers(graph: Graph, group: readonly number[], groupOf: readonly number[], walked: number[], entry: number): number[][] {
  const order: number[] = [];
  const links: [number, number][] = [];
  const roots = [entry, ...group.filter((node) => node !== entry)];
  for (const root of roots) if (walked[root] === UNSEEN) links.push(...walkForward(graph, root, groupOf, walked, order));
  // Longest path from the entry over the kept links, in a topological order.
  const into = new Map<number, number>();
  const out = new Map<number, number[]>();
  for (const [from, to] of links) {
    into.set(to, (into.get(to) ?? 0) + 1);
    const list = out.get(from);
    if (list) list.push(to);
    else out.set(from, [to]);
  }
  const rank = new Map<number, number>(order.map((node) => [node, 0]));
  const ready = order.filter((node) => !into.has(node));
  for (let at = 0; at < ready.length; at++) {
    const node = ready[at]!;
    for (const to of out.get(node) ?? []) {
      rank.set(to, Math.max(rank.get(to)!, rank.get(node)! + 1));
      const left = into.get(to)! - 1;
      into.set(to, left);
      if (left === 0) ready.push(to);
    }
  }
  const byLayer: number[][] = [];
  for (const node of order) (byLayer[rank.get(node)!] ??= []).push(node);
  return byLayer;
}

interface Footprint {
  readonly width: number;
  readonly height: number;
}

interface Shape {
  /** Layers per column; a group with more layers is folded into several columns. */
  readonly fold: number;
  /** Where each group's top-left corner stands. */
  readonly corners: readonly Point[];
  readonly width: number;
  readonly height: number;
}

function footprint(layerCount: number, widest: number, fold: number, size: NodeSize): Footprint {
  const columns = Math.ceil(layerCount / fold);
  const columnWidth = widest * size.width + (widest - 1) * NODE_GAP;
  const rows = Math.min(layerCount, fold);
  return {
    width: columns * columnWidth + (columns - 1) * FOLD_GAP,
    height: rows * size.height + (rows - 1) * LAYER_GAP,
  };
}

/** The groups left to right, a new row below whenever a row would grow wider than `rowWidth`. */
function pack(footprints: readonly Footprint[], rowWidth: number, fold: number): Shape {
  const corners: Point[] = [];
  let x = 0;
  let y = 0;
  let rowHeight = 0;
  let width = 0;
  for (const { width: w, height: h } of footprints) {
    if (x > 0 && x + w > rowWidth) {
      y += rowHeight + GROUP_GAP;
      x = 0;
      rowHeight = 0;
    }
    corners.push({ x, y });
    width = Math.max(width, x + w);
    rowHeight = Math.max(rowHeight, h);
    x += w + GROUP_GAP;
  }
  return { fold, corners, width, height: y + rowHeight };
}

/**
 * The folding and rows that let the whole layout be shown largest in a view of `aspect`
 * (width over height). Ties keep the fewer folds and the wider rows.
 */
function bestShape(groups: readonly (readonly number[][])[], aspect: number, size: NodeSize): Shape {
  const tallest = Math.max(...groups.map((layered) => layered.length));
  const folds = new Set<number>([tallest]);
  for (let parts = 2; parts <= MOST_FOLDS; parts++) {
    const fold = Math.ceil(tallest / parts);
    if (fold < SHORTEST_FOLD) break;
    folds.add(fold);
  }
  let best: Shape | null = null;
  let bestScale = -Infinity;
  for (const fold of folds) {
    const footprints = groups.map((layered) =>
      footprint(layered.length, Math.max(...layered.map((layer) => layer.length)), fold, size),
    );
    const total = footprints.reduce((sum, { width }) => sum + width + GROUP_GAP, -GROUP_GAP);
    const widest = Math.max(...footprints.map(({ width }) => width));
    const rowCounts = Math.min(footprints.length, MOST_FOLDS);
    for (let rows = 1; rows <= rowCounts; rows++) {
      const shape = pack(footprints, Math.max(widest, total / rows), fold);
      const scale = Math.min(aspect / shape.width, 1 / shape.height);
      if (scale > bestScale * (1 + 1e-9)) {
        best = shape;
        bestScale = scale;
      }
    }
  }
  return best!;
}

/**
 * Top-left corners, by item id, for every item. The items are split into groups (those
 * joined by `next`, reached from `play_start` or not), each laid out in layers from its
 * entry downwards, so that a link leaves the bottom of its source towards the top of a
 * lower target and links that close a loop run back up. Groups stand side by side in rows
 * and a long group is folded into columns, both chosen so that the whole is shown largest
 * in a view of `aspect`; never one tall column. Same document, same places.
 */
export function tidyLayout(doc: PlaylistFile, size: NodeSize, aspect: number = DEFAULT_VIEW_ASPECT): Map<string, Point> {
  const graph = linkGraph(doc);
  const positions = new Map<string, Point>();
  if (graph.ids.length === 0) return positions;
  const startAt = makeResolver(doc.playlist)(doc.play_start);
  const start = startAt < 0 ? -1 : graph.ids.indexOf(doc.playlist[startAt]!.id);
  const groups = groupsOf(graph, start);
  const groupOf = graph.ids.map(() => UNSEEN);
  groups.forEach((members, at) => members.forEach((node) => (groupOf[node] = at)));
  const walked = graph.ids.map(() => UNSEEN);
  const layered = groups.map((members) => layers(graph, members, groupOf, walked, members[0]!));
  const shape = bestShape(layered, aspect, size);
  layered.forEach((byLayer, at) => {
    const corner = shape.corners[at]!;
    const widest = Math.max(...byLayer.map((layer) => layer.length));
    const columnWidth = widest * size.width + (widest - 1) * NODE_GAP;
    byLayer.forEach((layer, rank) => {
      const column = Math.floor(rank / shape.fold);
      const row = rank % shape.fold;
      // Each layer centred in its column.
      const left = corner.x + column * (columnWidth + FOLD_GAP) + (columnWidth - (layer.length * size.width + (layer.length - 1) * NODE_GAP)) / 2;
      layer.forEach((node, slot) => {
        positions.set(graph.ids[node]!, { x: left + slot * (size.width + NODE_GAP), y: corner.y + row * (size.height + LAYER_GAP) });
      });
    });
  });
  return positions;
}
