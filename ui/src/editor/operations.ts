// Every operation builds the next editor state from the previous one and says what it
// changed (see `EditorChange`); nothing is mutated, so views can compare by identity.
import type { DragPayload } from '../playlist/dragPayload';
import { DEFAULT_IMAGE_TIMEOUT_S, IMAGE_TYPE } from '../playlist/itemRules';
import { editorBaseName } from '../playlist/references';
import { OPTIONAL_ITEM_FIELDS } from '../playlist/types';
import type { Item, OptionalItemField, PlaylistFile } from '../playlist/types';
import type { ChangeReport } from './change';
import { NOTHING_CHANGED } from './change';
import { idsWithFile, stepMatch } from './find';
import type { Point } from './layout';
import { NO_SELECTION, itemKey } from './state';
import type { EditorState } from './state';

/** How long the "Saved" toast stays up. */
export const TOAST_MS = 2500;

/**
 * Fields to change in an item. An optional field given as undefined is
 * removed, so it is left out of the saved file. The id is not editable: nodes,
 * positions and the selection hang on it.
 */
export type ItemChanges = {
  readonly type?: string;
  readonly file?: string;
  readonly serial_triggers?: Item['serial_triggers'];
  readonly time_triggers?: Item['time_triggers'];
} & { readonly [K in OptionalItemField]?: Item[K] | undefined };

const EDITABLE_REQUIRED_FIELDS: ReadonlySet<string> = new Set(['type', 'file', 'serial_triggers', 'time_triggers']);

/**
 * `next` as the step after `state`, with what the step changed. Every operation that
 * answers a new state makes it here, so that each state tells what came before it.
 */
export function stepped(state: EditorState, next: Omit<EditorState, 'revision' | 'change'>, report: ChangeReport = {}): EditorState {
  return { ...next, revision: state.revision + 1, change: { ...NOTHING_CHANGED, ...report, from: state.revision } };
}

/** The first of base, base(2), base(3)… that no item carries as its id. */
export function newItemId(items: readonly Item[], relativePath: string): string {
  return freeItemId(new Set(items.map((item) => item.id)), relativePath);
}

/** As `newItemId`, for a caller that keeps the taken ids itself while it makes many. */
export function freeItemId(taken: ReadonlySet<string>, relativePath: string): string {
  const base = editorBaseName(relativePath);
  if (!taken.has(base)) return base;
  for (let n = 2; ; n++) {
    const candidate = `${base}(${n})`;
    if (!taken.has(candidate)) return candidate;
  }
}

/** The item a drop of the library entry makes, under the id it is given. */
export function newItem(payload: DragPayload, id: string): Item {
  return {
    type: payload.kind,
    id,
    file: payload.relativePath,
    ...(payload.kind === IMAGE_TYPE ? { timeout: DEFAULT_IMAGE_TIMEOUT_S } : {}),
    serial_triggers: [],
    time_triggers: [],
  };
}

export function createItem(state: EditorState, payload: DragPayload, at: Point): EditorState {
  const { document } = state;
  const item = newItem(payload, newItemId(document.playlist, payload.relativePath));
  const key = itemKey(state.nextKey);
  return stepped(
    state,
    {
      ...state,
      document: { ...document, playlist: [...document.playlist, item] },
      isDirty: true,
      itemKeys: [...state.itemKeys, key],
      nextKey: state.nextKey + 1,
      positions: new Map(state.positions).set(item.id, at),
    },
    { added: new Set([key]), ids: true, files: true, positions: true },
  );
}

/** Positions are not part of the file, so this leaves the document clean. */
export function moveItem(state: EditorState, id: string, to: Point): EditorState {
  const positions = new Map(state.positions).set(id, to);
  const placedTogether = state.placedTogether.includes(id) ? [] : state.placedTogether;
  return stepped(state, { ...state, positions, placedTogether }, { positions: true });
}

export function applyChanges(item: Item, changes: ItemChanges): Item {
  const next: Record<string, unknown> = { ...item };
  for (const [key, value] of Object.entries(changes)) {
    if (OPTIONAL_ITEM_FIELDS.has(key)) {
      if (value === undefined) delete next[key];
      else next[key] = value;
    } else if (EDITABLE_REQUIRED_FIELDS.has(key) && value !== undefined) {
      // A required field cannot be made absent: the back end would refuse the item.
      next[key] = value;
    }
  }
  return next as unknown as Item;
}

/** Changes every item carrying the id; marks the document unsaved even when nothing differs. */
export function updateFields(state: EditorState, id: string, changes: ItemChanges): EditorState {
  const { document } = state;
  const replaced = new Set<string>();
  let files = false;
  const playlist = document.playlist.map((item, at) => {
    if (item.id !== id) return item;
    const next = applyChanges(item, changes);
    replaced.add(state.itemKeys[at]!);
    files ||= next.file !== item.file;
    return next;
  });
  return stepped(state, { ...state, document: { ...document, playlist }, isDirty: true }, { replaced, files });
}

export function setPlayStart(state: EditorState, id: string): EditorState {
  const { document } = state;
  return stepped(state, { ...state, document: { ...document, play_start: id }, isDirty: true }, { playStart: document.play_start !== id });
}

/** The item without the references that name one of `ids` exactly; the same object when none does. */
export function withoutReferencesTo(item: Item, ids: ReadonlySet<string>): Item {
  const jumpsThere = item.serial_triggers.some((trigger) => ids.has(trigger.jump_to));
  const nextThere = item.next !== undefined && ids.has(item.next);
  if (!nextThere && !jumpsThere) return item;
  const mended: { -readonly [K in keyof Item]: Item[K] } = { ...item };
  if (nextThere) delete mended.next;
  if (jumpsThere) {
    mended.serial_triggers = item.serial_triggers.map((trigger) =>
      ids.has(trigger.jump_to) ? { ...trigger, jump_to: '' } : trigger,
    );
  }
  return mended;
}

/**
 * Removes every item carrying the id and clears the references that name it
 * exactly: play_start, `next` (the item then loops) and `jump_to` (the trigger
 * then has no target). A kept `jump_to` would silently retarget, by base name,
 * to another item placed from a file of that name. A reference that names the
 * item only by its file's base name is kept as written.
 */
export function deleteItem(state: EditorState, id: string): EditorState {
  return deleteItems(state, [id]);
}

/**
 * As `deleteItem` for every id at once: one step, so one live check and one redraw.
 * `mend` may change a remaining item further (it gets the item as the deletion left it).
 */
export function deleteItems(
  state: EditorState,
  ids: Iterable<string>,
  mend: (item: Item, before: Item) => Item = (item) => item,
  playStartAfter?: string,
): EditorState {
  const { document } = state;
  const gone = new Set(ids);
  const removed = new Set<string>();
  const replaced = new Set<string>();
  const itemKeys: string[] = [];
  const playlist: Item[] = [];
  document.playlist.forEach((item, at) => {
    const key = state.itemKeys[at]!;
    if (gone.has(item.id)) {
      removed.add(key);
      return;
    }
    const mended = mend(withoutReferencesTo(item, gone), item);
    if (mended !== item) replaced.add(key);
    itemKeys.push(key);
    playlist.push(mended);
  });
  let positions = state.positions;
  if ([...gone].some((id) => positions.has(id))) {
    const kept = new Map(positions);
    for (const id of gone) kept.delete(id);
    positions = kept;
  }
  const playStart = gone.has(document.play_start) ? (playStartAfter ?? '') : document.play_start;
  const { selectedId, selectedIds } = withoutSelected(state, gone);
  const placedTogether = state.placedTogether.some((id) => gone.has(id)) ? [] : state.placedTogether;
  const anyGone = removed.size > 0;
  return stepped(
    state,
    {
      ...state,
      document: { ...document, play_start: playStart, playlist },
      isDirty: true,
      itemKeys,
      positions,
      selectedId,
      selectedIds,
      placedTogether,
    },
    {
      removed,
      replaced,
      ids: anyGone,
      files: anyGone,
      playStart: playStart !== document.play_start,
      positions: positions !== state.positions,
      selection: selectedIds !== state.selectedIds || selectedId !== state.selectedId,
    },
  );
}

/** The selection without the given ids; the focus moves to another selected item, if any. */
export function withoutSelected(
  state: Pick<EditorState, 'selectedId' | 'selectedIds'>,
  ids: ReadonlySet<string>,
): Pick<EditorState, 'selectedId' | 'selectedIds'> {
  const touched = (state.selectedId !== null && ids.has(state.selectedId)) || [...ids].some((id) => state.selectedIds.has(id));
  if (!touched) return state;
  const selectedIds = new Set([...state.selectedIds].filter((id) => !ids.has(id)));
  const kept = state.selectedId !== null && selectedIds.has(state.selectedId);
  const selectedId = kept ? state.selectedId : (selectedIds.values().next().value ?? null);
  return { selectedId, selectedIds: selectedIds.size === 0 ? NO_SELECTION : selectedIds };
}

function onlySelection(id: string | null): ReadonlySet<string> {
  return id === null ? NO_SELECTION : new Set([id]);
}

/** Selects the one item (or none), dropping any wider selection. */
export function select(state: EditorState, id: string | null): EditorState {
  const unchanged = state.selectedId === id && state.selectedIds.size === (id === null ? 0 : 1);
  return unchanged ? state : stepped(state, { ...state, selectedId: id, selectedIds: onlySelection(id) }, { selection: true });
}

/**
 * Selects the item and asks the canvas to bring it into view. The nonce is the
 * clock in ms, but never repeats: two clicks within one millisecond must still
 * make two requests.
 */
export function focusItem(state: EditorState, id: string, now: number): EditorState {
  const previous = state.focusRequest?.nonce;
  const nonce = previous !== undefined && now <= previous ? previous + 1 : now;
  const alone = state.selectedId === id && state.selectedIds.size === 1;
  const selectedIds = alone ? state.selectedIds : onlySelection(id);
  return stepped(state, { ...state, selectedId: id, selectedIds, focusRequest: { id, nonce } }, { selection: !alone });
}

/**
 * Focuses an item placed from the file: the first, or the one after the selected one when
 * that is placed from it too, so that asking again walks through them all. Nothing
 * happens for a file no item uses.
 */
export function focusItemWithFile(state: EditorState, relativePath: string, now: number): EditorState {
  const id = stepMatch(idsWithFile(state.document.playlist, relativePath), state.selectedId, 1);
  return id === null ? state : focusItem(state, id, now);
}

/**
 * Takes the places a tidy worked out, as a drag would: the document and the unsaved mark
 * stay. An item made while the tidy worked keeps its place, one removed meanwhile gets
 * none. The view then fits the new arrangement.
 */
export function placeItems(state: EditorState, places: ReadonlyMap<string, Point>): EditorState {
  const positions = new Map(state.positions);
  for (const item of state.document.playlist) {
    const at = places.get(item.id);
    if (at) positions.set(item.id, at);
  }
  return stepped(state, { ...state, positions, zoomToFitNonce: state.zoomToFitNonce + 1 }, { positions: true });
}

export function zoomToFit(state: EditorState): EditorState {
  return stepped(state, { ...state, zoomToFitNonce: state.zoomToFitNonce + 1 });
}

/**
 * A save went through. `sent` is the document the save was built from: an
 * edit made while the save was under way produced a newer document that is
 * not on disk, so it stays marked unsaved.
 */
export function saveSucceeded(state: EditorState, sent: PlaylistFile, now: number, versionStamp: string | null = null): EditorState {
  return stepped(state, {
    ...state,
    saveErrors: null,
    toastAt: now,
    isDirty: state.document === sent ? false : state.isDirty,
    versionStamp,
  });
}

export function setBusy(state: EditorState, busy: boolean): EditorState {
  return state.busy === busy ? state : stepped(state, { ...state, busy });
}

export function setSaving(state: EditorState, saving: boolean): EditorState {
  return state.saving === saving ? state : stepped(state, { ...state, saving });
}

/** The back end refused the save or it failed; the document stays as unsaved as it was. */
export function saveFailed(state: EditorState, errors: readonly string[]): EditorState {
  return stepped(state, { ...state, saveErrors: errors });
}

export function dismissSaveErrors(state: EditorState): EditorState {
  return state.saveErrors === null ? state : stepped(state, { ...state, saveErrors: null });
}

/**
 * Hides the toast shown at `shownAt`. A later save's toast has a later time and
 * is left up, so an earlier save's timer cannot cut it short.
 */
export function hideToast(state: EditorState, shownAt: number): EditorState {
  return state.toastAt === shownAt ? stepped(state, { ...state, toastAt: null }) : state;
}

export function toggleOverview(state: EditorState): EditorState {
  return stepped(state, { ...state, showOverview: !state.showOverview, overviewChosen: true });
}

/**
 * The opening view shows only part of the playlist: the overview is shown beside it, so
 * the author sees where that part lies, unless it was remembered or chosen otherwise.
 */
export function showOverviewForPartView(state: EditorState): EditorState {
  if (state.overviewChosen || state.showOverview) return state;
  return stepped(state, { ...state, showOverview: true });
}
