// The one owner of an editor's state; see `Store` for the rules every change follows.
import { createStore, type Store } from '../state/store';
import type { EditorState } from './state';

export type EditorStore = Store<EditorState>;

export function createEditorStore(initial: EditorState): EditorStore {
  return createStore(initial);
}
