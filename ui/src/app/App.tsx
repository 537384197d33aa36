import { useCallback, useEffect, useMemo, useState } from 'react';

import type { Host } from '../host';
import { EditorShell } from '../editor/EditorShell';
import { LoadingScreen } from './LoadingScreen';
import { PlayRootPicker } from './PlayRootPicker';
import { commandsFrom, openFromEditor } from './openSequence';
import type { LoadTarget } from './openSequence';
import type { OpenPlayRoot } from './playRootTypes';
import { useHandOver } from './useHandOver';

interface Shown {
  playRoot: OpenPlayRoot;
  // Changes with every hand-over, so the editor is built afresh even for the same folder.
  generation: number;
}

export function App({ host }: { host: Host }) {
  const commands = useMemo(() => commandsFrom((command, args) => host.invoke(command, args)), [host]);
  const [current, setCurrent] = useState<Shown | null>(null);
  const [pending, setPending] = useState<OpenPlayRoot | null>(null);
  const [lastPlayRoot, setLastPlayRoot] = useState<string | null>(null);
  const [recent, setRecent] = useState<string[]>([]);

  useEffect(() => {
    host.invoke<string | null>('get_last_play_root').then(setLastPlayRoot, () => {});
    host.invoke<string[]>('get_recent_play_roots').then(setRecent, () => {});
    host.setTitle('Brivo Rezevi').catch(() => {});
  }, [host]);

  useHandOver(pending, (playRoot) => {
    setCurrent((shown) => ({ playRoot, generation: (shown?.generation ?? 0) + 1 }));
    setPending(null);
  });

  const loadTarget: LoadTarget = useMemo(() => ({ setPending, setRecent }), []);
  const openByPath = useCallback(
    (path: string) => openFromEditor(commands, path, loadTarget, (box) => host.messageBox(box)),
    [commands, loadTarget, host],
  );
  const returnToStart = useCallback(() => setCurrent(null), []);

  if (pending !== null) return <LoadingScreen />;
  if (current !== null) {
    return (
      <EditorShell
        key={current.generation}
        host={host}
        playRoot={current.playRoot}
        recentPlayRoots={recent}
        openPlayRootByPath={openByPath}
        returnToStart={returnToStart}
      />
    );
  }
  return <PlayRootPicker host={host} commands={commands} lastPlayRoot={lastPlayRoot} loadTarget={loadTarget} />;
}
