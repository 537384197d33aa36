import { createContext, useContext } from 'react';

import { useStoreSlice } from '../state/useStoreSlice';
import type { EditorModel } from './model';
import type { EditorState } from './state';
import type { EditorStore } from './store';

export const EditorStoreContext = createContext<EditorStore | null>(null);

/** The editor's worked-out values, made by whoever made its store. */
export const EditorModelContext = createContext<EditorModel | null>(null);

/** The open play-root's path, constant for the editor's life. */
export const PlayRootContext = createContext<string | null>(null);

export function useEditorStore(): EditorStore {
  const store = useContext(EditorStoreContext);
  if (store === null) throw new Error('useEditorStore needs an EditorStoreContext provider');
  return store;
}

export function useEditorModel(): EditorModel {
  const model = useContext(EditorModelContext);
  if (model === null) throw new Error('useEditorModel needs an EditorModelContext provider');
  return model;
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
