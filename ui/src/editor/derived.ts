// Values computed from the editor state on demand, never stored in it. Those kept up to
// date edit by edit live in the editor's model (`model.ts`).
import type { Item } from '../playlist/types';
import { knownMediaPaths, liveCheck } from './liveCheck';
import type { Issue } from './liveCheck';
import type { EditorState } from './state';

/** The live check's issues worked out whole, for the rare reader without the editor's model. */
export function editorIssues(state: Pick<EditorState, 'document' | 'scan'>): readonly Issue[] {
  return liveCheck(state.document, knownMediaPaths(state.scan));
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
