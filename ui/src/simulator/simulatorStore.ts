// The simulator's own state, beside the editor's and never inside it: opening,
// running and closing the simulator leave the editor state untouched. Each editor
// has one, living as long as the editor, so lengths typed for unknown videos
// survive closing and reopening the simulator.
import type { EditorStore } from '../editor/store';
import type { ProbedLengths } from './lengths';
import type { Session } from './session';
import { initialSession } from './session';

export interface SimulatorState {
  readonly open: boolean;
  readonly session: Session;
  /** Lengths read from the files so far, by `file`; null where a file gave none. */
  readonly probed: ProbedLengths;
  /** Lengths the author typed for videos whose length is unknown, in ms, by `file`. */
  readonly typed: ReadonlyMap<string, number>;
  /** Video lengths are being read before a start. */
  readonly preparing: boolean;
}

export const initialSimulatorState: SimulatorState = {
  open: false,
  session: initialSession,
  probed: new Map(),
  typed: new Map(),
  preparing: false,
};

/** View → "Simulate playback": the panel starts a run as it opens. */
export function openSimulator(state: SimulatorState): SimulatorState {
  return state.open ? state : { ...state, open: true };
}

export type SimulatorOperation = (state: SimulatorState) => SimulatorState;

export interface SimulatorStore {
  get(): SimulatorState;
  /** An operation that answers its input changes nothing and tells nobody. */
  update(operation: SimulatorOperation): void;
  subscribe(listener: () => void): () => void;
}

export function createSimulatorStore(initial: SimulatorState = initialSimulatorState): SimulatorStore {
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

const storesByEditor = new WeakMap<EditorStore, SimulatorStore>();

/** The simulator of one editor, made on first use and gone with the editor. */
export function simulatorStoreFor(editor: EditorStore): SimulatorStore {
  let store = storesByEditor.get(editor);
  if (!store) storesByEditor.set(editor, (store = createSimulatorStore()));
  return store;
}

/** What the canvas marks while the simulator is open. */
export interface CanvasMarks {
  /** Editor key of the playing item. */
  readonly playingKey: string | null;
  /** The arrow last taken, by the source item's key. */
  readonly taken: {
    readonly kind: 'next' | 'serial';
    readonly sourceKey: string;
    readonly targetKey: string;
    readonly trigger: number | null;
    readonly seq: number;
  } | null;
}

const marksBySession = new WeakMap<Session, CanvasMarks>();

/** Null while the simulator is closed, so the canvas then looks exactly as without it. */
export function canvasMarks(state: SimulatorState): CanvasMarks | null {
  const { session } = state;
  if (!state.open || session.run === null) return null;
  let marks = marksBySession.get(session);
  if (!marks) {
    const { keys, sim } = session.run;
    const taken = session.taken;
    marks = {
      playingKey: keys[sim.current] ?? null,
      taken:
        taken === null
          ? null
          : {
              kind: taken.kind,
              sourceKey: keys[taken.source] ?? '',
              targetKey: keys[taken.target] ?? '',
              trigger: taken.trigger,
              seq: taken.seq,
            },
    };
    marksBySession.set(session, marks);
  }
  return marks;
}

/** Equal when the canvas would draw the same marks, so a clock tick alone redraws nothing. */
export function sameMarks(a: CanvasMarks | null, b: CanvasMarks | null): boolean {
  if (a === null || b === null) return a === b;
  return a.playingKey === b.playingKey && a.taken?.seq === b.taken?.seq;
}
