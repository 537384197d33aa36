// The simulator's own state, beside the editor's and never inside it: opening,
// running and closing the simulator leave the editor state untouched. Each editor
// has one, living as long as the editor, so lengths typed for unknown videos
// survive closing and reopening the simulator.
import type { EditorStore } from '../editor/store';
import { createStore, type Store } from '../state/store';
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

export type SimulatorStore = Store<SimulatorState>;

export function createSimulatorStore(initial: SimulatorState = initialSimulatorState): SimulatorStore {
  return createStore(initial);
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
    /** The receive byte of a serial trigger as its arrow's label shows it; null for `next`. */
    readonly label: string | null;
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
              label:
                taken.trigger === null
                  ? null
                  : String(session.run.source.playlist[taken.source]?.serial_triggers[taken.trigger]?.receive ?? ''),
              seq: taken.seq,
            },
    };
    marksBySession.set(session, marks);
  }
  return marks;
}

/** Whether an arrow of the canvas is the one the run last took. */
export function isTakenEdge(
  marks: CanvasMarks | null,
  edge: { readonly kind: string; readonly source: string; readonly target: string; readonly label: string | null },
): boolean {
  const taken = marks?.taken;
  if (!taken) return false;
  return (
    taken.kind === edge.kind &&
    taken.sourceKey === edge.source &&
    taken.targetKey === edge.target &&
    (taken.kind === 'next' || taken.label === edge.label)
  );
}
