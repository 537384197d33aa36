import { useRef, useSyncExternalStore } from 'react';

import { useEditorStore } from '../editor/useEditor';
import type { CanvasMarks, SimulatorState, SimulatorStore } from './simulatorStore';
import { canvasMarks, sameMarks, simulatorStoreFor } from './simulatorStore';

export function useSimulatorStore(): SimulatorStore {
  return simulatorStoreFor(useEditorStore());
}

/** A slice of the simulator state; redraws only when the slice changes by `isEqual`. */
export function useSimulator<T>(
  selector: (state: SimulatorState) => T,
  isEqual: (a: T, b: T) => boolean = Object.is,
): T {
  const store = useSimulatorStore();
  const last = useRef<{ state: SimulatorState; value: T } | null>(null);
  const snapshot = () => {
    const state = store.get();
    const previous = last.current;
    if (previous && previous.state === state) return previous.value;
    const fresh = selector(state);
    const value = previous && isEqual(previous.value, fresh) ? previous.value : fresh;
    last.current = { state, value };
    return value;
  };
  return useSyncExternalStore(store.subscribe, snapshot, snapshot);
}

/** What the canvas marks for the simulator; null while it is closed. */
export function useCanvasMarks(): CanvasMarks | null {
  return useSimulator(canvasMarks, sameMarks);
}
