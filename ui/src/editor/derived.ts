// Values computed from the editor state, never stored in it. Each is cached per
// document object: the state is immutable, so a document that has not been
// replaced cannot have changed.
import type { PlayRootScan } from '../playlist/playRoot';
import type { Item, PlaylistFile } from '../playlist/types';
import { knownMediaPaths, liveCheck } from './liveCheck';
import type { Issue } from './liveCheck';
import type { EditorState } from './state';

const knownPathsByScan = new WeakMap<PlayRootScan, ReadonlySet<string>>();
const issuesByDocument = new WeakMap<PlaylistFile, { scan: PlayRootScan; issues: readonly Issue[] }>();
const placedByDocument = new WeakMap<PlaylistFile, ReadonlySet<string>>();
const keyedByDocument = new WeakMap<PlaylistFile, { keys: readonly string[]; keyed: readonly KeyedItem[] }>();

/** An item with the editor's own key for it (see `EditorState.itemKeys`). */
export interface KeyedItem {
  readonly key: string;
  readonly item: Item;
}

function knownPaths(scan: PlayRootScan): ReadonlySet<string> {
  let known = knownPathsByScan.get(scan);
  if (!known) knownPathsByScan.set(scan, (known = knownMediaPaths(scan)));
  return known;
}

/** The live check's issues for the current document and the scan taken at opening. */
export function editorIssues(state: Pick<EditorState, 'document' | 'scan'>): readonly Issue[] {
  const cached = issuesByDocument.get(state.document);
  if (cached && cached.scan === state.scan) return cached.issues;
  const issues = liveCheck(state.document, knownPaths(state.scan));
  issuesByDocument.set(state.document, { scan: state.scan, issues });
  return issues;
}

/** The first item whose id is the selected id. */
export function selectedItem(state: Pick<EditorState, 'document' | 'selectedId'>): Item | undefined {
  const { selectedId } = state;
  return selectedId === null ? undefined : state.document.playlist.find((item) => item.id === selectedId);
}

/** Whether the selected item is the start item (its id equals play_start exactly). */
export function selectedIsStart(state: Pick<EditorState, 'document' | 'selectedId'>): boolean {
  return state.selectedId !== null && state.selectedId === state.document.play_start;
}

// The items the last set of placed files was taken from, and that set.
let lastPlaced: { items: readonly Item[]; placed: ReadonlySet<string> } = { items: [], placed: new Set() };

/** Whether `items` hold the same files as `before`, place by place. */
function sameFiles(items: readonly Item[], before: readonly Item[]): boolean {
  if (items.length !== before.length) return false;
  for (let at = 0; at < items.length; at++) {
    if (items[at] !== before[at] && items[at]!.file !== before[at]!.file) return false;
  }
  return true;
}

/** The `file` of every item, which the library marks as placed; the same set while the files stay. */
export function placedFiles(state: Pick<EditorState, 'document'>): ReadonlySet<string> {
  let placed = placedByDocument.get(state.document);
  if (!placed) {
    const items = state.document.playlist;
    placed = sameFiles(items, lastPlaced.items) ? lastPlaced.placed : new Set(items.map((item) => item.file));
    placedByDocument.set(state.document, placed);
    lastPlaced = { items, placed };
  }
  return placed;
}

// The ids handed out last: the same array while no id changes.
let lastIds: { items: readonly Item[]; ids: readonly string[] } = { items: [], ids: [] };
const idsByDocument = new WeakMap<PlaylistFile, readonly string[]>();

/** Every item's id, in document order; the same array while the ids stay. */
export function itemIds(state: Pick<EditorState, 'document'>): readonly string[] {
  let ids = idsByDocument.get(state.document);
  if (!ids) {
    const items = state.document.playlist;
    const before = lastIds;
    const stay =
      items.length === before.items.length &&
      items.every((item, at) => item === before.items[at] || item.id === before.ids[at]);
    ids = stay ? before.ids : items.map((item) => item.id);
    idsByDocument.set(state.document, ids);
    lastIds = { items, ids };
  }
  return ids;
}

// The last list handed out: its entries are handed out again where key and item stayed, so
// that an edit of one item changes one entry and the canvas can tell so at a glance.
let lastKeyed: readonly KeyedItem[] = [];

/** Every item with its key, in document order. */
export function keyedItems(state: Pick<EditorState, 'document' | 'itemKeys'>): readonly KeyedItem[] {
  const cached = keyedByDocument.get(state.document);
  if (cached && cached.keys === state.itemKeys) return cached.keyed;
  const keyed = state.document.playlist.map((item, index) => {
    const key = state.itemKeys[index]!;
    const old = lastKeyed[index];
    return old?.key === key && old.item === item ? old : { key, item };
  });
  keyedByDocument.set(state.document, { keys: state.itemKeys, keyed });
  lastKeyed = keyed;
  return keyed;
}
