import { useRef, useSyncExternalStore } from 'react';

import type { ReadableStore } from './store';

/**
 * A slice of a store's state; the component redraws only when the slice changes by
 * `isEqual` (identity unless given). Selectors may be written inline.
 */
export function useStoreSlice<S, T>(
  store: ReadableStore<S>,
  selector: (state: S) => T,
  isEqual: (a: T, b: T) => boolean = Object.is,
): T {
  // The last answer, so that a state whose slice is unchanged gives back the very same
  // value: useSyncExternalStore redraws whenever the snapshot differs by identity.
  const last = useRef<{ store: ReadableStore<S>; state: S; selector: (state: S) => T; value: T } | null>(null);
  const snapshot = () => {
    const state = store.get();
    const previous = last.current;
    if (previous && previous.store === store && previous.state === state && previous.selector === selector) {
      return previous.value;
    }
    const fresh = selector(state);
    const value = previous && previous.store === store && isEqual(previous.value, fresh) ? previous.value : fresh;
    last.current = { store, state, selector, value };
    return value;
  };
  return useSyncExternalStore(store.subscribe, snapshot, snapshot);
}
