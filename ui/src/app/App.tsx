import { startTransition, useCallback, useEffect, useMemo, useState } from 'react';

import { getLastPlayRoot, getRecentPlayRoots } from '../host/commands';
import { useHost } from '../host/HostContext';
import type { OpenPlayRoot } from '../playlist/playRoot';
import { EditorShell } from '../shell/EditorShell';
import { LoadingScreen } from './LoadingScreen';
import { commandsFrom, openFromEditor } from './openSequence';
import type { LoadTarget } from './openSequence';
import { PlayRootPicker } from './PlayRootPicker';
import { handedOver, initialRootState, loaded, returnedToStart } from './rootState';
import { useHandOver } from './useHandOver';

export function App() {
  const host = useHost();
  const commands = useMemo(() => commandsFrom(host), [host]);
  const [{ current, pending }, setRoot] = useState(initialRootState);
  const [lastPlayRoot, setLastPlayRoot] = useState<string | null>(null);
  const [recent, setRecent] = useState<string[]>([]);
  // A folder named on the command line; the start screen opens it once, as if chosen there.
  const [startPlayRoot, setStartPlayRoot] = useState<string | null>(null);

  useEffect(() => {
    host.takeStartPlayRoot().then(
      (path) => {
        if (path !== null) setStartPlayRoot(path);
      },
      () => {},
    );
    getLastPlayRoot(host).then(setLastPlayRoot, () => {});
    getRecentPlayRoots(host).then(setRecent, () => {});
    host.setTitle(__APP_NAME__).catch(() => {});
  }, [host]);

  // Each change goes through the latest state: a load that completes in the frame of an
  // older hand-over must not be wiped out by it.
  // A transition, so that building the editor is cut into short tasks and the window stays
  // responsive while a long playlist's editor is built behind the loading screen.
  useHandOver(pending, (playRoot: OpenPlayRoot) => startTransition(() => setRoot((root) => handedOver(root, playRoot))));

  const loadTarget: LoadTarget = useMemo(
    () => ({ setPending: (playRoot) => setRoot((root) => loaded(root, playRoot)), setRecent }),
    [],
  );
  const openByPath = useCallback(
    (path: string) => openFromEditor(commands, path, loadTarget, (box) => host.messageBox(box)),
    [commands, loadTarget, host],
  );
  const returnToStart = useCallback(() => setRoot(returnedToStart), []);
  const startPlayRootTaken = useCallback(() => setStartPlayRoot(null), []);

  if (pending !== null) return <LoadingScreen />;
  if (current !== null) {
    return (
      <EditorShell
        key={current.generation}
        playRoot={current.playRoot}
        recentPlayRoots={recent}
        openPlayRootByPath={openByPath}
        returnToStart={returnToStart}
      />
    );
  }
  return (
    <PlayRootPicker
      commands={commands}
      lastPlayRoot={lastPlayRoot}
      loadTarget={loadTarget}
      openAtStart={startPlayRoot}
      onOpenAtStartTaken={startPlayRootTaken}
    />
  );
}
