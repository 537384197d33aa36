// The simulator's side effects: reading video lengths through the page's length cache,
// the frame clock that drives a playing session, and watching the editor for edits.
import { useEffect, useMemo, useRef } from 'react';

import { useEditorStore, usePlayRootPath } from '../editor/useEditor';
import { useMediaReads } from '../media/mediaReads';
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
  const { lengths } = useMediaReads();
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
      const pathOf = (mediaPath: string, file: string) => mediaFilePath(playRoot, mediaPath, file);
      const asked = editor.get().document;
      const unread = videoFiles(asked).filter((file) => lengths.known(pathOf(asked.media_path, file)) === 'reading');
      if (unread.length > 0) {
        update((state) => ({ ...state, preparing: true }));
        // The cache sends no more reads at once than the page's media limit.
        await Promise.all(unread.map((file) => lengths.read(pathOf(asked.media_path, file))));
        if (attempt !== startCount.current) return;
      }
      if (attempt !== startCount.current || !simulator.get().open) return;
      // The document as it is now, not as it was when the lengths were asked for; a file
      // it names that was not read yet plays with the engine's default.
      const { document, itemKeys } = editor.get();
      const fileLengths = new Map<string, number | null>();
      for (const file of videoFiles(document)) {
        const known = lengths.known(pathOf(document.media_path, file));
        if (known !== 'reading') fileLengths.set(file, known);
      }
      update((state) => ({
        ...state,
        preparing: false,
        fileLengths,
        session: startSession(state.session, document, itemKeys, runLengths(fileLengths, state.typed), now()),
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
  }, [editor, lengths, playRoot, simulator]);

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
