// The one owner of an editor's state. Views read it through `useEditor` and change it only
// by handing `update` a pure operation, so every change is a new state object and a view
// can tell by identity whether its slice moved.
import type { EditorState } from './state';

export type EditorOperation = (state: EditorState) => EditorState;

export interface EditorStore {
  /** The state as it is now, also inside a flow that resumes after awaiting. */
  get(): EditorState;
  /** Applies at once: a read right after sees the result. An operation that answers its input changes nothing and tells nobody. */
  update(operation: EditorOperation): void;
  subscribe(listener: () => void): () => void;
}

export function createEditorStore(initial: EditorState): EditorStore {
  let state = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => state,
    update(operation) {
      const next = operation(state);
      if (next === state) return;
      state = next;
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}
