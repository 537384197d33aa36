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

/** The `file` of every item, which the library marks as placed. */
export function placedFiles(state: Pick<EditorState, 'document'>): ReadonlySet<string> {
  let placed = placedByDocument.get(state.document);
  if (!placed) {
    placed = new Set(state.document.playlist.map((item) => item.file));
    placedByDocument.set(state.document, placed);
  }
  return placed;
}

/** Every item with its key, in document order. */
export function keyedItems(state: Pick<EditorState, 'document' | 'itemKeys'>): readonly KeyedItem[] {
  const cached = keyedByDocument.get(state.document);
  if (cached && cached.keys === state.itemKeys) return cached.keyed;
  const keyed = state.document.playlist.map((item, index) => ({ key: state.itemKeys[index]!, item }));
  keyedByDocument.set(state.document, { keys: state.itemKeys, keyed });
  return keyed;
}
