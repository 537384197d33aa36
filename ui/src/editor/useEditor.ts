import { createContext, useContext } from 'react';

import { useStoreSlice } from '../state/useStoreSlice';
import type { EditorState } from './state';
import type { EditorStore } from './store';

export const EditorStoreContext = createContext<EditorStore | null>(null);

/** The open play-root's path, constant for the editor's life. */
export const PlayRootContext = createContext<string | null>(null);

export function useEditorStore(): EditorStore {
  const store = useContext(EditorStoreContext);
  if (store === null) throw new Error('useEditorStore needs an EditorStoreContext provider');
  return store;
}

/**
 * A slice of the editor state; the component redraws only when the slice changes by
 * `isEqual` (identity unless given). Selectors may be written inline.
 */
export function useEditor<T>(selector: (state: EditorState) => T, isEqual?: (a: T, b: T) => boolean): T {
  return useStoreSlice(useEditorStore(), selector, isEqual);
}

export function usePlayRootPath(): string {
  const path = useContext(PlayRootContext);
  if (path === null) throw new Error('usePlayRootPath needs a PlayRootContext provider');
  return path;
}
