// The canvas's node and edge records, built from the document. A record that has not
// changed is handed back as the very object built last time: the drawing toolkit then
// skips it, so selecting a node or ending a drag redraws two nodes, not five hundred.
// Each build hands back, beside its records, what the next build takes over from it.
import type { KeyedItem } from '../editor/model';
import type { Point } from '../editor/layout';
import { isReversePaired } from '../playlist/itemRules';
import { editorBaseName, makeResolver } from '../playlist/references';
import type { Resolver } from '../playlist/references';
import type { Item } from '../playlist/types';
import type { PlaylistEdgeRecord } from './CanvasEdge';
import { PLAYLIST_EDGE_TYPE } from './CanvasEdge';
import type { MissingTarget, PlaylistNode, PlaylistNodeData } from './CanvasNode';
import { NODE_ANCHORS, NODE_HEIGHT, NODE_WIDTH, PLAYLIST_NODE_TYPE } from './CanvasNode';
import { bendOf, curveOffsets, edgesLeaving, offsetInFan } from './edges';
import type { UnbentEdge } from './edges';

export interface NodeSources {
  readonly items: readonly KeyedItem[];
  readonly playStart: string;
  readonly positions: ReadonlyMap<string, Point>;
  /** Every selected item's id: each of their nodes wears the selection ring. */
  readonly selectedIds: ReadonlySet<string>;
  readonly mediaUrl: (file: string) => string;
  /** Resolves references among the items: a new one whenever an id or a file changed. */
  readonly resolve: Resolver;
  /** Where items without a position stand; asked only when one lacks a position. */
  initialLayout(): ReadonlyMap<string, Point>;
}

const NO_MISSING: readonly MissingTarget[] = [];

/**
 * The item's references that name no item, for the stubs its node draws: its `next`,
 * then each serial trigger's target, in the item's order. Empty texts are no reference.
 */
export function missingTargets(item: Item, resolve: Resolver): readonly MissingTarget[] {
  let missing: MissingTarget[] | null = null;
  if (item.next && resolve(item.next) < 0) missing = [{ kind: 'next', name: item.next, receive: null }];
  for (const trigger of item.serial_triggers) {
    if (trigger.jump_to === '' || resolve(trigger.jump_to) >= 0) continue;
    (missing ??= []).push({ kind: 'serial', name: trigger.jump_to, receive: String(trigger.receive) });
  }
  return missing ?? NO_MISSING;
}

function sameMissing(a: readonly MissingTarget[], b: readonly MissingTarget[]): boolean {
  return (
    a === b ||
    (a.length === b.length && a.every((one, at) => one.kind === b[at]!.kind && one.name === b[at]!.name && one.receive === b[at]!.receive))
  );
}

/** The file's name when the node's id does not already say it: shown on a second line. */
function fileNameLine(item: Item): string | null {
  const name = editorBaseName(item.file);
  return name === item.id || name === '' ? null : name;
}

const ORIGIN: Point = { x: 0, y: 0 };

function sameData(a: PlaylistNodeData, b: PlaylistNodeData): boolean {
  return (
    a.label === b.label &&
    a.itemType === b.itemType &&
    a.mediaSrc === b.mediaSrc &&
    a.isPlayStart === b.isPlayStart &&
    a.isReversePaired === b.isReversePaired &&
    a.isSelected === b.isSelected &&
    a.fileName === b.fileName &&
    sameMissing(a.missing, b.missing)
  );
}

/** What a node was built from: while these stay, the node stays the very same object. */
interface NodeSource {
  /** The item, or an earlier one that draws alike (see sameNodeFields). */
  readonly item: Item;
  readonly position: Point;
  readonly isPlayStart: boolean;
  readonly isSelected: boolean;
  readonly mediaUrl: NodeSources['mediaUrl'];
  /** The item's references that named no item. */
  readonly missing: readonly MissingTarget[];
}

/** Whether two items draw alike as nodes: links and timings are not drawn on a node. */
function sameNodeFields(a: Item, b: Item): boolean {
  return a === b || (a.id === b.id && a.type === b.type && a.file === b.file && a.reversed_file === b.reversed_file);
}

/** `next` itself when it holds the same records as `previous`, so that nothing downstream sees a change. */
function keepIfSame<T>(next: T[], previous: readonly T[]): T[] {
  if (next.length !== previous.length) return next;
  for (let at = 0; at < next.length; at++) if (next[at] !== previous[at]) return next;
  return previous as T[];
}

/** The place of the previous record with the id, or -1; found without a lookup while the ids stand where they stood. */
function placesBefore<T extends { id: string }>(previous: readonly T[]): (id: string, at: number) => number {
  let byId: Map<string, number> | null = null;
  return (id, at) => {
    if (previous[at]?.id === id) return at;
    byId ??= new Map(previous.map((record, place) => [record.id, place]));
    return byId.get(id) ?? -1;
  };
}

/** The nodes and what they were built from: while all but the items stay, only changed items are looked at. */
export interface NodeBuild {
  readonly nodes: PlaylistNode[];
  /** What each node was built from, place by place. */
  readonly sources: readonly NodeSource[];
  readonly items: readonly KeyedItem[];
  readonly playStart: string;
  readonly positions: ReadonlyMap<string, Point>;
  readonly selectedIds: ReadonlySet<string>;
  readonly mediaUrl: NodeSources['mediaUrl'];
  readonly resolve: Resolver;
  /** Some item stood where the initial layout put it, which any edit can move. */
  readonly laidOut: boolean;
}

export const NO_NODES: NodeBuild = {
  nodes: [],
  sources: [],
  items: [],
  playStart: '',
  positions: new Map(),
  selectedIds: new Set(),
  mediaUrl: (file) => file,
  resolve: () => -1,
  laidOut: true,
};

/**
 * One node per item, in document order (a later node is drawn above an earlier one),
 * identified by the item's key. Each node carries its size and anchors, so the toolkit
 * draws edges without measuring anything. An edit touches the nodes of the items it
 * changed: the others are recognised by their item object and handed back as they were,
 * and when none changed the previous list itself comes back.
 */
export function buildNodes(sources: NodeSources, last: NodeBuild): NodeBuild {
  const previous = last.nodes;
  // Only the items changed (the common edit): an entry that stayed keeps its node without a lookup.
  const itemsOnly =
    !last.laidOut &&
    last.items.length === sources.items.length &&
    last.playStart === sources.playStart &&
    last.positions === sources.positions &&
    last.selectedIds === sources.selectedIds &&
    last.mediaUrl === sources.mediaUrl &&
    last.resolve === sources.resolve;
  const before = placesBefore(previous);
  let fallback: ReadonlyMap<string, Point> | null = null;
  const built: NodeSource[] = [];
  const nodes = sources.items.map((entry, at) => {
    if (itemsOnly) {
      const was = last.items[at]!;
      if (entry === was) {
        built.push(last.sources[at]!);
        return previous[at]!;
      }
      // An item whose links alone changed (linking a selection in order changes thousands) keeps its
      // node, and its source too, while its links name the items they named: the item it
      // names still draws as the new one does.
      if (entry.key === was.key && sameNodeFields(entry.item, was.item)) {
        const source = last.sources[at]!;
        if (sameMissing(missingTargets(entry.item, sources.resolve), source.missing)) {
          built.push(source);
          return previous[at]!;
        }
      }
    }
    const { key, item } = entry;
    const missing = missingTargets(item, sources.resolve);
    let position = sources.positions.get(item.id);
    if (!position) {
      fallback ??= sources.initialLayout();
      position = fallback.get(item.id) ?? ORIGIN;
    }
    const isPlayStart = item.id === sources.playStart;
    const isSelected = sources.selectedIds.has(item.id);
    const place = before(key, at);
    const old = place < 0 ? undefined : previous[place];
    const was = place < 0 ? undefined : last.sources[place];
    if (
      old &&
      was &&
      sameNodeFields(was.item, item) &&
      was.isPlayStart === isPlayStart &&
      was.isSelected === isSelected &&
      was.mediaUrl === sources.mediaUrl &&
      sameMissing(was.missing, missing) &&
      was.position.x === position.x &&
      was.position.y === position.y
    ) {
      built.push(was);
      return old;
    }
    const source: NodeSource = { item, position, isPlayStart, isSelected, mediaUrl: sources.mediaUrl, missing };
    built.push(source);
    const data: PlaylistNodeData = {
      label: item.id,
      itemType: item.type,
      // Selecting thousands changes only their rings: the picture's address is taken over.
      mediaSrc: old && was && was.mediaUrl === sources.mediaUrl && was.item.file === item.file ? old.data.mediaSrc : sources.mediaUrl(item.file),
      isPlayStart,
      isReversePaired: isReversePaired(item),
      isSelected,
      fileName: fileNameLine(item),
      missing,
    };
    if (old && old.position.x === position.x && old.position.y === position.y && sameData(old.data, data)) return old;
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
    // The toolkit drags every selected node along with a selected one it is given.
    if (isSelected) node.selected = true;
    return node;
  });
  return {
    nodes: keepIfSame(nodes, previous),
    sources: built,
    items: sources.items,
    playStart: sources.playStart,
    positions: sources.positions,
    selectedIds: sources.selectedIds,
    mediaUrl: sources.mediaUrl,
    resolve: sources.resolve,
    // Entries skipped above kept positions of their own, as they had in the last build.
    laidOut: fallback !== null,
  };
}

/** A list an edit made from `from` by replacing the records at `places`, each where it stood. */
export interface EdgePatch {
  readonly from: readonly PlaylistEdgeRecord[];
  readonly places: readonly number[];
}

/** The edge records, and how they were made from the list before when an edit patched it. */
export interface EdgeList {
  readonly records: PlaylistEdgeRecord[];
  readonly patch: EdgePatch | null;
}

/**
 * The edges and what they were built from, so that the next build can take over what did
 * not change: the items (with their keys, by object), how their references resolved, the
 * edges leaving each item and where each item's records start in the list.
 */
export interface EdgeBuild extends EdgeList {
  readonly keyed: readonly KeyedItem[];
  readonly selectedId: string | null;
  readonly resolve: Resolver;
  readonly idsRepeat: boolean;
  readonly leaving: readonly (readonly UnbentEdge[])[];
  /** Item `i`'s records are `starts[i]` up to `starts[i + 1]`. */
  readonly starts: Int32Array;
}

export const NO_EDGES: EdgeBuild = {
  records: [],
  patch: null,
  keyed: [],
  selectedId: null,
  resolve: () => -1,
  idsRepeat: false,
  leaving: [],
  starts: new Int32Array(1),
};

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
 * The record of an item's list, among `count` from `start`, with the id; looked for at
 * `index` first. A `next` set or cleared moves the item's other records by one.
 */
function ownRecord(
  records: readonly PlaylistEdgeRecord[],
  start: number,
  count: number,
  id: string,
  index: number,
): PlaylistEdgeRecord | undefined {
  if (index < count && records[start + index]!.id === id) return records[start + index];
  for (let at = start; at < start + count; at++) if (records[at]!.id === id) return records[at];
  return undefined;
}

/**
 * The common edit: some items replaced, every key where it was, no id or file changed.
 * Only the replaced items' edges are found again, and only the records of items whose
 * fans they can change (the items themselves and those their old and new edges reach)
 * are looked at; the rest of the list is taken over as it stands. Null when the edit is
 * not of that kind.
 */
function patchEdges(keyed: readonly KeyedItem[], selectedId: string | null, last: EdgeBuild): EdgeBuild | null {
  const previous = last.records;
  if (last.idsRepeat || last.selectedId !== selectedId || keyed.length !== last.keyed.length || last === NO_EDGES) return null;
  const replaced: number[] = [];
  for (let at = 0; at < keyed.length; at++) {
    const entry = keyed[at]!;
    const old = last.keyed[at]!;
    if (entry === old) continue;
    if (entry.key !== old.key) return null;
    replaced.push(at);
  }
  if (replaced.length === 0) return { ...last, keyed, patch: { from: previous, places: [] } };

  // Flags rather than a set of places: an edit of a whole selection touches thousands.
  const leaving = last.leaving.slice();
  const touched = new Uint8Array(keyed.length);
  let sameCounts = true;
  for (const at of replaced) {
    const own = edgesLeaving(keyed[at]!.item, at, last.resolve);
    leaving[at] = own;
    touched[at] = 1;
    if (own.length !== last.leaving[at]!.length) sameCounts = false;
    for (const edge of last.leaving[at]!) touched[edge.target] = 1;
    for (const edge of own) touched[edge.target] = 1;
  }
  /** The record of the `index`th edge leaving item `at`, the old one where it looks the same. */
  const recordOf = (at: number, index: number) => {
    const edge = leaving[at]![index]!;
    const oldStart = last.starts[at]!;
    const old = ownRecord(previous, oldStart, last.starts[at + 1]! - oldStart, edge.id, index);
    return edgeRecord(edge, edge.id, offsetInFan(leaving, at, index), keyed, selectedId, old);
  };
  if (sameCounts) {
    let records: PlaylistEdgeRecord[] | null = null;
    const places: number[] = [];
    for (let at = 0; at < keyed.length; at++) {
      if (touched[at] === 0) continue;
      const start = last.starts[at]!;
      for (let index = 0; index < leaving[at]!.length; index++) {
        const record = recordOf(at, index);
        if (record === previous[start + index]) continue;
        records ??= previous.slice();
        records[start + index] = record;
        places.push(start + index);
      }
    }
    // Without a new record the list stays; what it was built from moves on, so the next edit compares with this one.
    if (records === null) return { ...last, keyed, leaving, patch: { from: previous, places: [] } };
    return { records, patch: { from: previous, places }, keyed, selectedId, resolve: last.resolve, idsRepeat: false, leaving, starts: last.starts };
  }
  const starts = recordStarts(leaving);
  const records: PlaylistEdgeRecord[] = [];
  for (let at = 0; at < keyed.length; at++) {
    if (touched[at] === 0) {
      for (let place = last.starts[at]!; place < last.starts[at + 1]!; place++) records.push(previous[place]!);
    } else {
      for (let index = 0; index < leaving[at]!.length; index++) records.push(recordOf(at, index));
    }
  }
  return { records, patch: null, keyed, selectedId, resolve: last.resolve, idsRepeat: false, leaving, starts };
}

/**
 * The edges of the document between the items' nodes. Ids are those of the document
 * ("next-a", "serial-a-0"); where repeated ids would make two alike, the later one gets
 * a number, as they name the drawn edges and their gradients. An edge into or out of an
 * item carrying `selectedId` is marked linked; the others stay as they are (the canvas dims them as a
 * whole), so a new selection changes only the records of the edges it touches.
 *
 * An edit rebuilds the edges leaving the items it changed, unless it changed an id or a
 * file (which can make any reference resolve elsewhere: the caller says so by
 * `referencesMoved`, from the edit's own report); the fan of parallel edges is worked out
 * again in each item's short lists, and only records whose look changed are new.
 */
export function buildFlowEdges(
  keyed: readonly KeyedItem[],
  selectedId: string | null,
  last: EdgeBuild,
  referencesMoved: boolean,
): EdgeBuild {
  const patched = referencesMoved ? null : patchEdges(keyed, selectedId, last);
  if (patched) return patched;

  const previous = last.records;
  const kept = !referencesMoved && last !== NO_EDGES && keyed.length === last.keyed.length;
  const items = keyed.map(({ item }) => item);
  const resolve = kept ? last.resolve : makeResolver(items);
  const idsRepeat = kept ? last.idsRepeat : new Set(items.map((item) => item.id)).size !== items.length;
  const leaving = items.map((item, source) =>
    kept && item === last.keyed[source]!.item ? last.leaving[source]! : edgesLeaving(item, source, resolve),
  );
  const offsets = curveOffsets(leaving);
  const before = placesBefore(previous);
  const taken = idsRepeat ? new Set<string>() : null;
  const records = leaving.flat().map((edge, at) => {
    let id = edge.id;
    if (taken) {
      for (let n = 2; taken.has(id); n++) id = `${edge.id}~${n}`;
      taken.add(id);
    }
    return edgeRecord(edge, id, offsets[at]!, keyed, selectedId, previous[before(id, at)]);
  });
  const result = keepIfSame(records, previous);
  const patch = result === previous ? { from: previous, places: [] } : null;
  return { records: result, patch, keyed, selectedId, resolve, idsRepeat, leaving, starts: recordStarts(leaving) };
}
