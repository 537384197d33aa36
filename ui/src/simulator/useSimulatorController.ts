// The simulator's side effects: reading video lengths through the back end, the
// frame clock that drives a playing session, and watching the editor for edits.
import { useEffect, useMemo, useRef } from 'react';

import { useEditorStore, usePlayRootPath } from '../editor/useEditor';
import { probeMediaDuration } from '../host/commands';
import { useHost } from '../host/HostContext';
import { mediaFilePath } from '../playlist/mediaFiles';
import { runLengths, videoFiles } from './lengths';
import type { Speed } from './session';
import { documentChanged, initialSession, pause, play, send, setSpeed, startSession, tick } from './session';
import type { SimulatorState } from './simulatorStore';
import { useSimulator, useSimulatorStore } from './useSimulator';

export interface SimulatorActions {
  readonly close: () => void;
  readonly restart: () => void;
  readonly play: () => void;
  readonly pause: () => void;
  readonly setSpeed: (speed: Speed) => void;
  readonly send: (byte: number) => void;
  /** A length the author typed for a video, played over the one read from its file; used from the next start. */
  readonly typeLength: (file: string, ms: number) => void;
}

const now = () => performance.now();

/** The panel's actions and effects; the panel exists only while the simulator is open. */
export function useSimulatorController(): SimulatorActions {
  const host = useHost();
  const playRoot = usePlayRootPath();
  const editor = useEditorStore();
  const simulator = useSimulatorStore();
  // Only the newest start may finish: a restart while lengths are read supersedes it.
  const startCount = useRef(0);

  const actions = useMemo<SimulatorActions>(() => {
    const update = (change: (state: SimulatorState) => SimulatorState) => simulator.update(change);
    const onSession = (change: (session: SimulatorState['session']) => SimulatorState['session']) =>
      update((state) => {
        const session = change(state.session);
        return session === state.session ? state : { ...state, session };
      });

    const restart = async () => {
      const attempt = ++startCount.current;
      const unread = videoFiles(editor.get().document).filter((file) => !simulator.get().probed.has(file));
      if (unread.length > 0) {
        update((state) => ({ ...state, preparing: true }));
        const mediaPath = editor.get().document.media_path;
        const answers = await Promise.all(
          unread.map((file) =>
            probeMediaDuration(host, mediaFilePath(playRoot, mediaPath, file)).catch((): number | null => null),
          ),
        );
        if (attempt !== startCount.current) return;
        update((state) => {
          const probed = new Map(state.probed);
          unread.forEach((file, at) => probed.set(file, answers[at] ?? null));
          return { ...state, probed, preparing: false };
        });
      }
      if (attempt !== startCount.current || !simulator.get().open) return;
      // The document as it is now, not as it was when the lengths were asked for.
      const { document, itemKeys } = editor.get();
      update((state) => ({
        ...state,
        preparing: false,
        session: startSession(state.session, document, itemKeys, runLengths(state.probed, state.typed), now()),
      }));
    };

    return {
      close() {
        startCount.current += 1;
        update((state) => ({ ...state, open: false, preparing: false, session: initialSession }));
      },
      restart: () => void restart(),
      play: () => onSession((session) => play(session, now())),
      pause: () => onSession((session) => pause(session, now())),
      setSpeed: (speed) => onSession((session) => setSpeed(session, speed, now())),
      send: (byte) => onSession((session) => send(session, byte, now())),
      typeLength(file, ms) {
        update((state) => ({ ...state, typed: new Map(state.typed).set(file, ms) }));
      },
    };
  }, [editor, host, playRoot, simulator]);

  // Opening starts a run on the document as it is at that moment.
  useEffect(() => {
    actions.restart();
  }, [actions]);

  // An edit while a run is open pauses it; the run keeps the document it started with.
  useEffect(
    () =>
      editor.subscribe(() => {
        const document = editor.get().document;
        simulator.update((state) => {
          const session = documentChanged(state.session, document, now());
          return session === state.session ? state : { ...state, session };
        });
      }),
    [editor, simulator],
  );

  // One tick per display frame while playing; nothing runs while paused or closed.
  const playing = useSimulator((state) => state.open && state.session.playing);
  useEffect(() => {
    if (!playing) return;
    let frame = requestAnimationFrame(function onFrame() {
      simulator.update((state) => {
        const session = tick(state.session, now());
        return session === state.session ? state : { ...state, session };
      });
      frame = requestAnimationFrame(onFrame);
    });
    return () => cancelAnimationFrame(frame);
  }, [playing, simulator]);

  return actions;
}
