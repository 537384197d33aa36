// A value with one owner. Views read it through `useStoreSlice` and change it only by
// handing `update` a pure operation, so every change is a new state object and a view
// can tell by identity whether its slice moved.

/** What a view needs of a store: the state now, and word when it changes. */
export interface ReadableStore<S> {
  /** The state as it is now, also inside a flow that resumes after awaiting. */
  readonly get: () => S;
  readonly subscribe: (listener: () => void) => () => void;
}

export interface Store<S> extends ReadableStore<S> {
  /** Applies at once: a read right after sees the result. An operation that answers its input changes nothing and tells nobody. */
  readonly update: (operation: (state: S) => S) => void;
}

export function createStore<S>(initial: S): Store<S> {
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
