import { useContext, useRef, useSyncExternalStore } from 'react';

import { EditorStoreContext } from '../editor/useEditor';
import type { CanvasMarks, SimulatorState, SimulatorStore } from './simulatorStore';
import { canvasMarks, createSimulatorStore, isTakenEdge, simulatorStoreFor } from './simulatorStore';

// Stands in where no editor is around (a canvas drawn on its own): never opens.
const closedStore = createSimulatorStore();

export function useSimulatorStore(): SimulatorStore {
  const editor = useContext(EditorStoreContext);
  return editor === null ? closedStore : simulatorStoreFor(editor);
}

/** A slice of the simulator state; redraws only when the slice changes by `isEqual`. */
export function useSimulator<T>(
  selector: (state: SimulatorState) => T,
  isEqual: (a: T, b: T) => boolean = Object.is,
): T {
  const store = useSimulatorStore();
  const last = useRef<{ state: SimulatorState; selector: (state: SimulatorState) => T; value: T } | null>(null);
  const snapshot = () => {
    const state = store.get();
    const previous = last.current;
    if (previous && previous.state === state && previous.selector === selector) return previous.value;
    const fresh = selector(state);
    const value = previous && isEqual(previous.value, fresh) ? previous.value : fresh;
    last.current = { state, selector, value };
    return value;
  };
  return useSyncExternalStore(store.subscribe, snapshot, snapshot);
}

/** Whether the node of the item with this key is the one playing; false while the simulator is closed. */
export function usePlayingMark(itemKey: string): boolean {
  return useSimulator((state) => canvasMarks(state)?.playingKey === itemKey);
}

/**
 * A number that changes each time the run takes this arrow, for as long as it was the
 * last one taken; 0 otherwise and while the simulator is closed.
 */
export function useTakenEdgeMark(edge: Parameters<typeof isTakenEdge>[1]): number {
  return useSimulator((state) => {
    const marks: CanvasMarks | null = canvasMarks(state);
    return isTakenEdge(marks, edge) ? marks!.taken!.seq : 0;
  });
}
