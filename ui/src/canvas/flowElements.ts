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
import { bendOf, curveOffsets, edgesLeaving, offsetInFan } from './edges';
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

/** What a node list was built from: while all but the items stay, only changed items are looked at. */
interface NodeBuild {
  readonly items: readonly KeyedItem[];
  readonly playStart: string;
  readonly positions: ReadonlyMap<string, Point>;
  readonly selectedId: string | null;
  readonly mediaUrl: NodeSources['mediaUrl'];
  /** Some item stood where the initial layout put it, which any edit can move. */
  readonly laidOut: boolean;
}
const nodeBuilds = new WeakMap<readonly PlaylistNode[], NodeBuild>();

/**
 * One node per item, in document order (a later node is drawn above an earlier one),
 * identified by the item's key. Each node carries its size and anchors, so the toolkit
 * draws edges without measuring anything. An edit touches the nodes of the items it
 * changed: the others are recognised by their item object and handed back as they were,
 * and when none changed the previous list itself comes back.
 */
export function buildNodes(sources: NodeSources, previous: readonly PlaylistNode[]): PlaylistNode[] {
  const last = nodeBuilds.get(previous);
  // Only the items changed (the common edit): an entry that stayed keeps its node without a lookup.
  const itemsOnly =
    last !== undefined &&
    !last.laidOut &&
    last.items.length === sources.items.length &&
    last.playStart === sources.playStart &&
    last.positions === sources.positions &&
    last.selectedId === sources.selectedId &&
    last.mediaUrl === sources.mediaUrl;
  const before = recordsBefore(previous);
  let fallback: ReadonlyMap<string, Point> | null = null;
  const nodes = sources.items.map((entry, at) => {
    if (itemsOnly && entry === last.items[at]) return previous[at]!;
    const { key, item } = entry;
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
  const result = keepIfSame(nodes, previous);
  nodeBuilds.set(result, {
    items: sources.items,
    playStart: sources.playStart,
    positions: sources.positions,
    selectedId: sources.selectedId,
    mediaUrl: sources.mediaUrl,
    // Entries skipped above kept positions of their own, as they had in the last build.
    laidOut: fallback !== null,
  });
  return result;
}

/**
 * What an edge list was built from, kept beside the list so that the next build can take
 * over what did not change: the items (with their keys, by object), how their references
 * resolved, the edges leaving each item and where each item's records start in the list.
 */
interface EdgeBuild {
  readonly keyed: readonly KeyedItem[];
  readonly selectedId: string | null;
  readonly resolve: Resolver;
  readonly idsRepeat: boolean;
  readonly leaving: readonly (readonly UnbentEdge[])[];
  /** Item `i`'s records are `starts[i]` up to `starts[i + 1]`. */
  readonly starts: Int32Array;
}
const edgeBuilds = new WeakMap<readonly PlaylistEdgeRecord[], EdgeBuild>();

/** A list an edit made from `from` by replacing the records at `places`, each where it stood. */
interface EdgePatch {
  readonly from: readonly PlaylistEdgeRecord[];
  readonly places: readonly number[];
}
const patches = new WeakMap<readonly PlaylistEdgeRecord[], EdgePatch>();

/**
 * The places of the records that differ between `edges` and `previous` when an edit made
 * `edges` from `previous` record by record, every other record where it stood; null when
 * it did not (then only a look at every record tells).
 */
export function replacedPlaces(
  edges: readonly PlaylistEdgeRecord[],
  previous: readonly PlaylistEdgeRecord[],
): readonly number[] | null {
  if (edges === previous) return [];
  const patch = patches.get(edges);
  return patch?.from === previous ? patch.places : null;
}

/** Whether `items` resolve references exactly as `before` did: same ids and files, place by place. */
function sameReferences(items: readonly KeyedItem[], before: readonly KeyedItem[]): boolean {
  if (items.length !== before.length) return false;
  for (let at = 0; at < items.length; at++) {
    const { item } = items[at]!;
    const old = before[at]!.item;
    if (item !== old && (item.id !== old.id || item.file !== old.file)) return false;
  }
  return true;
}

/** Where each item's records start, for edges listed item after item. */
function recordStarts(leaving: readonly (readonly UnbentEdge[])[]): Int32Array {
  const starts = new Int32Array(leaving.length + 1);
  leaving.forEach((edges, at) => (starts[at + 1] = starts[at]! + edges.length));
  return starts;
}

/** The record for `edge` with its look; `old` itself when it already looks so. */
function edgeRecord(
  edge: UnbentEdge,
  id: string,
  offset: number,
  keyed: readonly KeyedItem[],
  selectedId: string | null,
  old: PlaylistEdgeRecord | undefined,
): PlaylistEdgeRecord {
  const source = keyed[edge.source]!.key;
  const target = keyed[edge.target]!.key;
  const bend = bendOf(edge, offset);
  const linked =
    selectedId !== null && (keyed[edge.source]!.item.id === selectedId || keyed[edge.target]!.item.id === selectedId);
  if (
    old?.data &&
    old.id === id &&
    old.source === source &&
    old.target === target &&
    old.data.kind === edge.kind &&
    old.data.label === edge.label &&
    old.data.bend === bend &&
    old.data.linked === linked
  ) {
    return old;
  }
  return {
    id,
    type: PLAYLIST_EDGE_TYPE,
    source,
    target,
    data: { kind: edge.kind, label: edge.label, bend, linked },
    selectable: false,
    focusable: false,
  };
}

/**
 * The common edit: some items replaced, every key, id and file where it was. Only the
 * replaced items' edges are found again, and only the records of items whose fans they
 * can change (the items themselves and those their old and new edges reach) are looked
 * at; the rest of the list is taken over as it stands. Null when the edit is not of that kind.
 */
function patchEdges(
  keyed: readonly KeyedItem[],
  selectedId: string | null,
  previous: readonly PlaylistEdgeRecord[],
  last: EdgeBuild,
): PlaylistEdgeRecord[] | null {
  if (last.idsRepeat || last.selectedId !== selectedId || keyed.length !== last.keyed.length) return null;
  const replaced: number[] = [];
  for (let at = 0; at < keyed.length; at++) {
    const entry = keyed[at]!;
    const old = last.keyed[at]!;
    if (entry === old) continue;
    if (entry.key !== old.key || entry.item.id !== old.item.id || entry.item.file !== old.item.file) return null;
    replaced.push(at);
  }
  if (replaced.length === 0) return previous as PlaylistEdgeRecord[];

  const leaving = last.leaving.slice();
  const touched = new Set<number>(replaced);
  for (const at of replaced) {
    leaving[at] = edgesLeaving(keyed[at]!.item, at, last.resolve);
    for (const edge of last.leaving[at]!) touched.add(edge.target);
    for (const edge of leaving[at]) touched.add(edge.target);
  }
  let changed = false;
  const rebuilt = new Map<number, PlaylistEdgeRecord[]>();
  for (const at of touched) {
    const oldStart = last.starts[at]!;
    const oldCount = last.starts[at + 1]! - oldStart;
    if (leaving[at]!.length !== oldCount) changed = true;
    rebuilt.set(
      at,
      leaving[at]!.map((edge, index) => {
        const old = index < oldCount ? previous[oldStart + index] : undefined;
        const record = edgeRecord(edge, edge.id, offsetInFan(leaving, at, index), keyed, selectedId, old);
        if (record !== old) changed = true;
        return record;
      }),
    );
  }
  if (!changed) {
    // The list stays; what it was built from moves on, so the next edit compares with this one.
    edgeBuilds.set(previous, { ...last, keyed, leaving });
    return previous as PlaylistEdgeRecord[];
  }
  const sameCounts = [...touched].every((at) => leaving[at]!.length === last.leaving[at]!.length);
  const starts = sameCounts ? last.starts : recordStarts(leaving);
  let records: PlaylistEdgeRecord[];
  if (sameCounts) {
    records = previous.slice();
    const places: number[] = [];
    for (const [at, own] of rebuilt) {
      own.forEach((record, index) => {
        const place = starts[at]! + index;
        if (records[place] === record) return;
        records[place] = record;
        places.push(place);
      });
    }
    patches.set(records, { from: previous, places });
  } else {
    records = [];
    leaving.forEach((_, at) => {
      const own = rebuilt.get(at);
      if (own) records.push(...own);
      else for (let i = last.starts[at]!; i < last.starts[at + 1]!; i++) records.push(previous[i]!);
    });
  }
  edgeBuilds.set(records, { keyed, selectedId, resolve: last.resolve, idsRepeat: false, leaving, starts });
  return records;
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
  const last = edgeBuilds.get(previous);
  const patched = last && patchEdges(keyed, selectedId, previous, last);
  if (patched) return patched;

  const kept = last !== undefined && sameReferences(keyed, last.keyed);
  const items = keyed.map(({ item }) => item);
  const resolve = kept ? last.resolve : makeResolver(items);
  const idsRepeat = kept ? last.idsRepeat : new Set(items.map((item) => item.id)).size !== items.length;
  const leaving = items.map((item, source) =>
    kept && item === last.keyed[source]!.item ? last.leaving[source]! : edgesLeaving(item, source, resolve),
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
    return edgeRecord(edge, id, offsets[at]!, keyed, selectedId, before(id, at));
  });
  const result = keepIfSame(records, previous);
  edgeBuilds.set(result, { keyed, selectedId, resolve, idsRepeat, leaving, starts: recordStarts(leaving) });
  return result;
}
