// The canvas outlines what the simulator plays; this turns a run into the canvas's marks.
import type { CanvasMarks, CanvasMarksSource } from '../canvas/marks';
import type { Session } from '../simulator/session';
import type { SimulatorState, SimulatorStore } from '../simulator/simulatorStore';

/** Null while the simulator is closed, so the canvas then looks exactly as without it. */
export function canvasMarks(state: SimulatorState): CanvasMarks | null {
  const { session } = state;
  if (!state.open || session.run === null) return null;
  const { keys, sim } = session.run;
  const taken = session.taken;
  return {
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
}

/**
 * The canvas's view of one simulator: its marks, changing as the run goes on; the same
 * object while the run stays where it was.
 */
export function canvasMarksOf(simulator: SimulatorStore): CanvasMarksSource {
  let last: { session: Session; open: boolean; marks: CanvasMarks | null } | null = null;
  const get = () => {
    const state = simulator.get();
    const { session, open } = state;
    if (last?.session !== session || last.open !== open) last = { session, open, marks: canvasMarks(state) };
    return last.marks;
  };
  return { get, subscribe: simulator.subscribe };
}
