// The canvas's node and edge records, built from the document. A record that has not
// changed is handed back as the very object built last time: the drawing toolkit then
// skips it, so selecting a node or ending a drag redraws two nodes, not five hundred.
import type { KeyedItem } from '../editor/derived';
import type { Point } from '../editor/layout';
import { isReversePaired } from '../playlist/itemRules';
import { makeResolver } from '../playlist/references';
import type { Resolver } from '../playlist/references';
import type { Item } from '../playlist/types';
import type { PlaylistEdgeRecord } from './CanvasEdge';
import { PLAYLIST_EDGE_TYPE } from './CanvasEdge';
import type { PlaylistNode, PlaylistNodeData } from './CanvasNode';
import { NODE_ANCHORS, NODE_HEIGHT, NODE_WIDTH, PLAYLIST_NODE_TYPE } from './CanvasNode';
import { bendOf, curveOffsets, edgesLeaving } from './edges';
import type { UnbentEdge } from './edges';

export interface NodeSources {
  readonly items: readonly KeyedItem[];
  readonly playStart: string;
  readonly positions: ReadonlyMap<string, Point>;
  readonly selectedId: string | null;
  readonly mediaUrl: (file: string) => string;
  /** Where items without a position stand; asked only when one lacks a position. */
  initialLayout(): ReadonlyMap<string, Point>;
}

const ORIGIN: Point = { x: 0, y: 0 };

function sameData(a: PlaylistNodeData, b: PlaylistNodeData): boolean {
  return (
    a.label === b.label &&
    a.itemType === b.itemType &&
    a.mediaSrc === b.mediaSrc &&
    a.isPlayStart === b.isPlayStart &&
    a.isReversePaired === b.isReversePaired &&
    a.isSelected === b.isSelected
  );
}

/** What a node was built from: while these stay, the node stays the very same object. */
interface NodeSource {
  readonly item: Item;
  readonly position: Point;
  readonly isPlayStart: boolean;
  readonly isSelected: boolean;
  readonly mediaUrl: NodeSources['mediaUrl'];
}
const nodeSources = new WeakMap<PlaylistNode, NodeSource>();

/** `next` itself when it holds the same records as `previous`, so that nothing downstream sees a change. */
function keepIfSame<T>(next: T[], previous: readonly T[]): T[] {
  if (next.length !== previous.length) return next;
  for (let at = 0; at < next.length; at++) if (next[at] !== previous[at]) return next;
  return previous as T[];
}

/** The previous records by id; positional when the ids still stand in the same places. */
function recordsBefore<T extends { id: string }>(previous: readonly T[]): (id: string, at: number) => T | undefined {
  let byId: Map<string, T> | null = null;
  return (id, at) => {
    const same = previous[at];
    if (same?.id === id) return same;
    byId ??= new Map(previous.map((record) => [record.id, record]));
    return byId.get(id);
  };
}

/**
 * One node per item, in document order (a later node is drawn above an earlier one),
 * identified by the item's key. Each node carries its size and anchors, so the toolkit
 * draws edges without measuring anything. An edit touches the nodes of the items it
 * changed: the others are recognised by their item object and handed back as they were,
 * and when none changed the previous list itself comes back.
 */
export function buildNodes(sources: NodeSources, previous: readonly PlaylistNode[]): PlaylistNode[] {
  const before = recordsBefore(previous);
  let fallback: ReadonlyMap<string, Point> | null = null;
  const nodes = sources.items.map(({ key, item }, at) => {
    let position = sources.positions.get(item.id);
    if (!position) {
      fallback ??= sources.initialLayout();
      position = fallback.get(item.id) ?? ORIGIN;
    }
    const isPlayStart = item.id === sources.playStart;
    const isSelected = item.id === sources.selectedId;
    const old = before(key, at);
    const built = old && nodeSources.get(old);
    if (
      old &&
      built?.item === item &&
      built.isPlayStart === isPlayStart &&
      built.isSelected === isSelected &&
      built.mediaUrl === sources.mediaUrl &&
      built.position.x === position.x &&
      built.position.y === position.y
    ) {
      return old;
    }
    const source: NodeSource = { item, position, isPlayStart, isSelected, mediaUrl: sources.mediaUrl };
    const data: PlaylistNodeData = {
      label: item.id,
      itemType: item.type,
      mediaSrc: sources.mediaUrl(item.file),
      isPlayStart,
      isReversePaired: isReversePaired(item),
      isSelected,
    };
    if (old && old.position.x === position.x && old.position.y === position.y && sameData(old.data, data)) {
      nodeSources.set(old, source);
      return old;
    }
    const node: PlaylistNode = {
      id: key,
      type: PLAYLIST_NODE_TYPE,
      position,
      data: old && sameData(old.data, data) ? old.data : data,
      width: NODE_WIDTH,
      height: NODE_HEIGHT,
      measured: { width: NODE_WIDTH, height: NODE_HEIGHT },
      handles: NODE_ANCHORS,
    };
    nodeSources.set(node, source);
    return node;
  });
  return keepIfSame(nodes, previous);
}

/**
 * What an edge list was built from, kept beside the list so that the next build can take
 * over what did not change: the items (by object), how their references resolved, and
 * the edges leaving each item.
 */
interface EdgeBuild {
  readonly items: readonly Item[];
  readonly resolve: Resolver;
  readonly idsRepeat: boolean;
  readonly leaving: readonly (readonly UnbentEdge[])[];
}
const edgeBuilds = new WeakMap<readonly PlaylistEdgeRecord[], EdgeBuild>();

/** Whether `items` resolve references exactly as `before` did: same ids and files, place by place. */
function sameReferences(items: readonly Item[], before: readonly Item[]): boolean {
  if (items.length !== before.length) return false;
  for (let at = 0; at < items.length; at++) {
    const item = items[at]!;
    const old = before[at]!;
    if (item !== old && (item.id !== old.id || item.file !== old.file)) return false;
  }
  return true;
}

/**
 * The edges of the document between the items' nodes. Ids are those of the document
 * ("next-a", "serial-a-0"); where repeated ids would make two alike, the later one gets
 * a number, as they name the drawn edges and their gradients. An edge into or out of an
 * item carrying `selectedId` is marked linked; the others stay as they are (the canvas dims them as a
 * whole), so a new selection changes only the records of the edges it touches.
 *
 * An edit rebuilds the edges leaving the items it changed, unless it changed an id or a
 * file (which can make any reference resolve elsewhere); the fan of parallel edges is
 * worked out again in each item's short lists, and only records whose look changed are new.
 */
export function buildFlowEdges(
  keyed: readonly KeyedItem[],
  selectedId: string | null,
  previous: readonly PlaylistEdgeRecord[],
): PlaylistEdgeRecord[] {
  const items = keyed.map(({ item }) => item);
  const last = edgeBuilds.get(previous);
  const kept = last !== undefined && sameReferences(items, last.items);
  const resolve = kept ? last.resolve : makeResolver(items);
  const idsRepeat = kept ? last.idsRepeat : new Set(items.map((item) => item.id)).size !== items.length;
  const leaving = items.map((item, source) =>
    kept && item === last.items[source] ? last.leaving[source]! : edgesLeaving(item, source, resolve),
  );
  const offsets = curveOffsets(leaving);
  const before = recordsBefore(previous);
  const taken = idsRepeat ? new Set<string>() : null;
  const records = leaving.flat().map((edge, at) => {
    let id = edge.id;
    if (taken) {
      for (let n = 2; taken.has(id); n++) id = `${edge.id}~${n}`;
      taken.add(id);
    }
    const source = keyed[edge.source]!.key;
    const target = keyed[edge.target]!.key;
    const bend = bendOf(edge, offsets[at]!);
    const linked = selectedId !== null && (items[edge.source]!.id === selectedId || items[edge.target]!.id === selectedId);
    const old = before(id, at);
    if (
      old?.data &&
      old.source === source &&
      old.target === target &&
      old.data.kind === edge.kind &&
      old.data.label === edge.label &&
      old.data.bend === bend &&
      old.data.linked === linked
    ) {
      return old;
    }
    const record: PlaylistEdgeRecord = {
      id,
      type: PLAYLIST_EDGE_TYPE,
      source,
      target,
      data: { kind: edge.kind, label: edge.label, bend, linked },
      selectable: false,
      focusable: false,
    };
    return record;
  });
  const result = keepIfSame(records, previous);
  edgeBuilds.set(result, { items, resolve, idsRepeat, leaving });
  return result;
}

