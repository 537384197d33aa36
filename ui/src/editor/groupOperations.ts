// Operations on several items at once. Each is one step of the editor, whatever the
// number of items: one live check, one unsaved mark, one redraw.
import type { DragPayload } from '../playlist/dragPayload';
import type { Item } from '../playlist/types';
import type { Point } from './layout';
import {
  applyChanges,
  deleteItems,
  freeItemId,
  newItem,
  stepped,
  withoutSelected,
} from './operations';
import type { ItemChanges } from './operations';
import { NO_SELECTION, itemKey } from './state';
import type { EditorState } from './state';

/** Room taken by one node and the gap kept around it, when items are laid out together. */
export interface Spacing {
  readonly x: number;
  readonly y: number;
}

function selectionOf(ids: readonly string[], focus: string | null): Pick<EditorState, 'selectedId' | 'selectedIds'> {
  if (ids.length === 0) return { selectedId: null, selectedIds: NO_SELECTION };
  const selectedIds = new Set(ids);
  return { selectedId: focus !== null && selectedIds.has(focus) ? focus : ids[0]!, selectedIds };
}

function sameSelection(state: EditorState, next: Pick<EditorState, 'selectedId' | 'selectedIds'>): boolean {
  if (state.selectedId !== next.selectedId || state.selectedIds.size !== next.selectedIds.size) return false;
  for (const id of next.selectedIds) if (!state.selectedIds.has(id)) return false;
  return true;
}

/**
 * Selects exactly `ids` (the focus stays where it is when it is among them), or adds them
 * to the selection with `add`. Ids no item carries are left out.
 */
export function selectMany(state: EditorState, ids: Iterable<string>, add = false): EditorState {
  const existing = new Set(state.document.playlist.map((item) => item.id));
  const chosen = [...(add ? state.selectedIds : []), ...ids].filter((id) => existing.has(id));
  const next = selectionOf([...new Set(chosen)], state.selectedId);
  return sameSelection(state, next) ? state : stepped(state, { ...state, ...next }, { selection: true });
}

export function selectAll(state: EditorState): EditorState {
  return selectMany(
    state,
    state.document.playlist.map((item) => item.id),
  );
}

/** Adds the item to the selection and focuses it, or takes it out when it is in already. */
export function toggleSelected(state: EditorState, id: string): EditorState {
  if (state.selectedIds.has(id)) {
    const next = withoutSelected(state, new Set([id]));
    return stepped(state, { ...state, ...next }, { selection: true });
  }
  if (!state.document.playlist.some((item) => item.id === id)) return state;
  const selectedIds = new Set(state.selectedIds).add(id);
  return stepped(state, { ...state, selectedId: id, selectedIds }, { selection: true });
}

/** How many columns a block of `count` new items is laid out in: about as wide as it is tall. */
export function columnsFor(count: number): number {
  return Math.max(1, Math.ceil(Math.sqrt(count)));
}

/**
 * One item per library entry, in the entries' order, laid out in rows from `at` (the first
 * item's top-left corner) so that none covers another. Each is made as a single drop
 * would make it; the new items are selected and remember their order (`placedTogether`).
 */
export function createItems(state: EditorState, payloads: readonly DragPayload[], at: Point, spacing: Spacing): EditorState {
  if (payloads.length === 0) return state;
  const taken = new Set(state.document.playlist.map((item) => item.id));
  const columns = columnsFor(payloads.length);
  const items: Item[] = [];
  const places: Point[] = [];
  payloads.forEach((payload, place) => {
    const id = freeItemId(taken, payload.relativePath);
    taken.add(id);
    items.push(newItem(payload, id));
    places.push({ x: at.x + (place % columns) * spacing.x, y: at.y + Math.floor(place / columns) * spacing.y });
  });
  return placedAsGroup(state, items, places);
}

/**
 * One step that appends the items, each at its place, and selects them in their order,
 * which they remember as placed together. Marks the document unsaved.
 */
function placedAsGroup(state: EditorState, items: readonly Item[], places: readonly Point[]): EditorState {
  const { document } = state;
  const positions = new Map(state.positions);
  items.forEach((item, at) => positions.set(item.id, places[at]!));
  const keys = items.map((_, at) => itemKey(state.nextKey + at));
  const ids = items.map((item) => item.id);
  return stepped(
    state,
    {
      ...state,
      document: { ...document, playlist: [...document.playlist, ...items] },
      isDirty: true,
      itemKeys: [...state.itemKeys, ...keys],
      nextKey: state.nextKey + items.length,
      positions,
      ...selectionOf(ids, null),
      placedTogether: ids,
    },
    { added: new Set(keys), ids: true, files: true, positions: true, selection: true },
  );
}

/** Moves several nodes in one step; positions are not part of the file, so the document stays clean. */
export function moveItems(state: EditorState, moves: ReadonlyMap<string, Point>): EditorState {
  if (moves.size === 0) return state;
  const positions = new Map(state.positions);
  for (const [id, to] of moves) positions.set(id, to);
  return stepped(state, { ...state, positions, placedTogether: arrangedByHand(state.placedTogether, moves) }, { positions: true });
}

/** The drop order is forgotten once one of its items is moved: the author's arrangement counts from then on. */
export function arrangedByHand(placedTogether: readonly string[], moved: ReadonlyMap<string, unknown>): readonly string[] {
  return placedTogether.some((id) => moved.has(id)) ? [] : placedTogether;
}

/** Nodes whose tops lie closer than this count as one row when the selection is put in order. */
export const ROW_TOLERANCE = 60;

/**
 * The selected ids in the order "Link in order" follows: items just dropped (or copied)
 * together in that order, until one of them is moved; otherwise top to bottom, then left to right, where nodes whose tops
 * lie within `ROW_TOLERANCE` of a row's first node count as that row.
 */
export function orderOfSelection(state: Pick<EditorState, 'selectedIds' | 'placedTogether' | 'positions'>): string[] {
  const { selectedIds, placedTogether } = state;
  if (placedTogether.length === selectedIds.size && placedTogether.every((id) => selectedIds.has(id))) return [...placedTogether];
  const placed = [...selectedIds].map((id, at) => ({ id, at, position: state.positions.get(id) ?? { x: Infinity, y: Infinity } }));
  placed.sort((a, b) => a.position.y - b.position.y || a.position.x - b.position.x || a.at - b.at);
  const rows: (typeof placed)[] = [];
  for (const each of placed) {
    const row = rows[rows.length - 1];
    if (row && each.position.y - row[0]!.position.y < ROW_TOLERANCE) row.push(each);
    else rows.push([each]);
  }
  return rows.flatMap((row) => row.sort((a, b) => a.position.x - b.position.x || a.at - b.at).map(({ id }) => id));
}

/** What each item's `next` becomes when `ordered` is linked in order (as a loop with `loop`). */
function linksInOrder(ordered: readonly string[], loop: boolean): Map<string, string> {
  const links = new Map<string, string>();
  ordered.forEach((id, at) => {
    const following = ordered[at + 1] ?? (loop && ordered.length > 1 ? ordered[0] : undefined);
    if (following !== undefined && !links.has(id)) links.set(id, following);
  });
  return links;
}

/** How many of the items would lose a `next` they have to "Link in order". */
export function nextsReplaced(state: EditorState, ordered: readonly string[], loop: boolean): number {
  const links = linksInOrder(ordered, loop);
  let count = 0;
  for (const item of state.document.playlist) {
    const to = links.get(item.id);
    if (to !== undefined && item.next !== undefined && item.next !== '' && item.next !== to) count++;
  }
  return count;
}

/** Each item's `next` becomes the following one of `ordered`; the last keeps its own, or with `loop` names the first. */
export function linkInOrder(state: EditorState, ordered: readonly string[], loop: boolean): EditorState {
  const links = linksInOrder(ordered, loop);
  return changeItems(state, (item) => {
    const to = links.get(item.id);
    return to === undefined ? item : { ...item, next: to };
  });
}

/** Stores the same fields in every item carrying one of the ids, as `updateFields` does for one. */
export function updateFieldsOfMany(state: EditorState, ids: Iterable<string>, changes: ItemChanges): EditorState {
  const chosen = new Set(ids);
  return changeItems(state, (item) => (chosen.has(item.id) ? applyChanges(item, changes) : item));
}

/** One step that replaces the items `change` answers anew for; marks the document unsaved. */
function changeItems(state: EditorState, change: (item: Item) => Item): EditorState {
  const { document } = state;
  const replaced = new Set<string>();
  let files = false;
  const playlist = document.playlist.map((item, at) => {
    const next = change(item);
    if (next !== item) {
      replaced.add(state.itemKeys[at]!);
      files ||= next.file !== item.file;
    }
    return next;
  });
  return stepped(state, { ...state, document: { ...document, playlist }, isDirty: true }, { replaced, files });
}

/**
 * A copy of every item carrying one of the ids, all fields and triggers included, under
 * ids made as a drop of its file makes them. References between the copied items name the
 * copies; references to items outside stay. The copies stand `offset` away from their
 * originals and become the selection.
 */
export function duplicateItems(state: EditorState, ids: Iterable<string>, offset: Point): EditorState {
  const chosen = new Set(ids);
  const originals = state.document.playlist.filter((item) => chosen.has(item.id));
  if (originals.length === 0) return state;
  const taken = new Set(state.document.playlist.map((item) => item.id));
  const copyOf = new Map<string, string>();
  const copyIds = originals.map((item) => {
    const id = freeItemId(taken, item.file);
    taken.add(id);
    if (!copyOf.has(item.id)) copyOf.set(item.id, id);
    return id;
  });
  const retarget = (ref: string) => copyOf.get(ref) ?? ref;
  const copies = originals.map((item, at): Item => ({
    ...item,
    id: copyIds[at]!,
    ...(item.next !== undefined ? { next: retarget(item.next) } : {}),
    serial_triggers: item.serial_triggers.map((trigger) => ({ ...trigger, jump_to: retarget(trigger.jump_to) })),
    time_triggers: item.time_triggers.map((trigger) => ({ ...trigger })),
  }));
  const places = originals.map((item) => {
    const from = state.positions.get(item.id) ?? { x: 0, y: 0 };
    return { x: from.x + offset.x, y: from.y + offset.y };
  });
  return placedAsGroup(state, copies, places);
}

/**
 * How far a copy of the selection stands from it: beside it on the right, one gap past
 * the selection's right edge, so no copy covers an original.
 */
export function besideSelection(state: Pick<EditorState, 'selectedIds' | 'positions'>, spacing: Spacing): Point {
  let left = Infinity;
  let right = -Infinity;
  for (const id of state.selectedIds) {
    const at = state.positions.get(id);
    if (!at) continue;
    left = Math.min(left, at.x);
    right = Math.max(right, at.x);
  }
  return { x: right >= left ? right - left + spacing.x : spacing.x, y: 0 };
}

export function deleteSelected(state: EditorState): EditorState {
  return state.selectedIds.size === 0 ? state : deleteItems(state, state.selectedIds);
}

export interface Reconnections {
  /** The new `next` of each remaining item that gets one, by id. */
  readonly links: ReadonlyMap<string, string>;
  /** The new start item when the start item is deleted and the chain goes on after it. */
  readonly start: string | undefined;
}

/**
 * Where each remaining item whose `next` names a deleted item is linked instead: the first
 * remaining item after the deleted run, following `next` by exact ids. A run that ends
 * nowhere (no `next`, or a ring of deleted items) reconnects nothing: the item then loops,
 * as after a plain delete.
 */
export function chainReconnections(state: EditorState, ids: ReadonlySet<string>): Reconnections {
  const byId = new Map<string, Item>();
  for (const item of state.document.playlist) if (!byId.has(item.id)) byId.set(item.id, item);
  const after = (from: string): string | undefined => {
    const seen = new Set<string>();
    let at: string | undefined = from;
    while (at !== undefined && ids.has(at) && !seen.has(at)) {
      seen.add(at);
      const next: string | undefined = byId.get(at)?.next;
      at = next === '' ? undefined : next;
    }
    return at !== undefined && !ids.has(at) && byId.has(at) ? at : undefined;
  };
  const links = new Map<string, string>();
  for (const item of state.document.playlist) {
    if (ids.has(item.id) || item.next === undefined || !ids.has(item.next) || links.has(item.id)) continue;
    const to = after(item.next);
    if (to !== undefined) links.set(item.id, to);
  }
  const start = state.document.play_start;
  return { links, start: ids.has(start) ? after(start) : undefined };
}

/** How many links "Delete, keeping the chain" reconnects for the selection. */
export function linksReconnected(state: EditorState): number {
  return chainReconnections(state, state.selectedIds).links.size;
}

/**
 * Deletes the selection as `deleteSelected` does, then links each remaining item whose
 * `next` named a deleted item to the first remaining item after the deleted run, so that
 * taking clips out of a loop leaves a loop. A start item taken out hands the start on the
 * same way.
 */
export function deleteSelectedKeepingChain(state: EditorState): EditorState {
  if (state.selectedIds.size === 0) return state;
  const { links, start } = chainReconnections(state, state.selectedIds);
  return deleteItems(
    state,
    state.selectedIds,
    (item, before) => {
      const to = links.get(before.id);
      return to === undefined ? item : { ...item, next: to };
    },
    start,
  );
}
