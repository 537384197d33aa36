// The simulator's own state, beside the editor's and never inside it: opening,
// running and closing the simulator leave the editor state untouched. Each editor
// has one, living as long as the editor, so lengths typed for unknown videos
// survive closing and reopening the simulator.
import { createStore, type Store } from '../state/store';
import type { FileLengths } from './lengths';
import { initialSession } from './session';
import type { Session } from './session';

export interface SimulatorState {
  readonly open: boolean;
  readonly session: Session;
  /**
   * The lengths read from the files of the run shown, by `file`; null where a file gave
   * none. Taken from the page's one length cache when the run starts.
   */
  readonly fileLengths: FileLengths;
  /** Lengths the author typed for videos whose length is unknown, in ms, by `file`. */
  readonly typed: ReadonlyMap<string, number>;
  /** Video lengths are being read before a start. */
  readonly preparing: boolean;
}

export const initialSimulatorState: SimulatorState = {
  open: false,
  session: initialSession,
  fileLengths: new Map(),
  typed: new Map(),
  preparing: false,
};

/** View → "Simulate playback": the panel starts a run as it opens. */
export function openSimulator(state: SimulatorState): SimulatorState {
  return state.open ? state : { ...state, open: true };
}

export type SimulatorStore = Store<SimulatorState>;

export function createSimulatorStore(initial: SimulatorState = initialSimulatorState): SimulatorStore {
  return createStore(initial);
}
