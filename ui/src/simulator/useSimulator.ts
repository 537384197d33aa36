import { createContext, useContext } from 'react';

import { useStoreSlice } from '../state/useStoreSlice';
import type { SimulatorState, SimulatorStore } from './simulatorStore';

/** The simulator of the open editor; whoever makes the editor makes and provides it. */
export const SimulatorStoreContext = createContext<SimulatorStore | null>(null);

export function useSimulatorStore(): SimulatorStore {
  const store = useContext(SimulatorStoreContext);
  if (store === null) throw new Error('useSimulatorStore needs a SimulatorStoreContext provider');
  return store;
}

/** A slice of the simulator state; redraws only when the slice changes by `isEqual`. */
export function useSimulator<T>(selector: (state: SimulatorState) => T, isEqual?: (a: T, b: T) => boolean): T {
  return useStoreSlice(useSimulatorStore(), selector, isEqual);
}
