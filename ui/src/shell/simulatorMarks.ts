// The canvas outlines what the simulator plays; this turns a run into the canvas's marks.
import type { CanvasMarks, CanvasMarksSource } from '../canvas/marks';
import type { Session } from '../simulator/session';
import type { SimulatorState, SimulatorStore } from '../simulator/simulatorStore';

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

/** The canvas's view of one simulator: its marks, changing as the run goes on. */
export function canvasMarksOf(simulator: SimulatorStore): CanvasMarksSource {
  return { get: () => canvasMarks(simulator.get()), subscribe: simulator.subscribe };
}
