import { useContext } from 'react';

import { EditorStoreContext } from '../editor/useEditor';
import { useStoreSlice } from '../state/useStoreSlice';
import type { CanvasMarks, SimulatorState, SimulatorStore } from './simulatorStore';
import { canvasMarks, createSimulatorStore, isTakenEdge, simulatorStoreFor } from './simulatorStore';

// Stands in where no editor is around (a canvas drawn on its own): never opens.
const closedStore = createSimulatorStore();

export function useSimulatorStore(): SimulatorStore {
  const editor = useContext(EditorStoreContext);
  return editor === null ? closedStore : simulatorStoreFor(editor);
}

/** A slice of the simulator state; redraws only when the slice changes by `isEqual`. */
export function useSimulator<T>(selector: (state: SimulatorState) => T, isEqual?: (a: T, b: T) => boolean): T {
  return useStoreSlice(useSimulatorStore(), selector, isEqual);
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
