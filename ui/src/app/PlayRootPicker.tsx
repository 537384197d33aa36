import { useEffect, useEffectEvent, useRef, useState } from 'react';

import { pickPlayRootFolder } from '../host/commands';
import { useHost } from '../host/HostContext';
import { ShownName, ShownText } from '../names/ShownName';
import { shownName } from '../names/nameText';
import { openFromStartScreen } from './openSequence';
import type { LoadTarget, PlayRootCommands } from './openSequence';

interface PlayRootPickerProps {
  commands: PlayRootCommands;
  lastPlayRoot: string | null;
  loadTarget: LoadTarget;
  // A folder to open as soon as the screen shows (from the command line), the way "Open"
  // and the folder picker open one: busy state, error card and all.
  openAtStart?: string | null;
  onOpenAtStartTaken?: () => void;
}

export function PlayRootPicker({
  commands,
  lastPlayRoot,
  loadTarget,
  openAtStart = null,
  onOpenAtStartTaken,
}: PlayRootPickerProps) {
  const host = useHost();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const open = async (path: string) => {
    setBusy(true);
    setError(null);
    try {
      setError(await openFromStartScreen(commands, path, loadTarget, setError));
    } finally {
      setBusy(false);
    }
  };

  // Once per folder: a second run of the effect for the same value (React's checks in
  // development) must not open it twice.
  const openedAtStart = useRef<string | null>(null);
  const openNow = useEffectEvent((path: string) => {
    onOpenAtStartTaken?.();
    void open(path);
  });
  useEffect(() => {
    if (openAtStart === null || openedAtStart.current === openAtStart) return;
    openedAtStart.current = openAtStart;
    openNow(openAtStart);
  }, [openAtStart]);

  const choose = async () => {
    let path: string | null;
    try {
      path = await pickPlayRootFolder(host);
    } catch {
      return;
    }
    if (path !== null) await open(path);
  };

  return (
    <div className="play-root-picker">
      <div className="play-root-picker__card">
        <h1 className="play-root-picker__title">{__APP_NAME__}</h1>
        <p className="play-root-picker__subtitle">
          Open a play-root folder containing <code>videos/</code> and <code>images/</code> subfolders, each with at
          least one file.
        </p>
        {lastPlayRoot !== null && (
          <div className="play-root-picker__last">
            <div className="play-root-picker__last-text">
              <div className="play-root-picker__last-label">Last used</div>
              <div className="play-root-picker__last-path" title={shownName(lastPlayRoot)}>
                <ShownName text={lastPlayRoot} />
              </div>
            </div>
            <button type="button" className="play-root-picker__open" disabled={busy} onClick={() => void open(lastPlayRoot)}>
              Open
            </button>
          </div>
        )}
        <button type="button" className="play-root-picker__choose" disabled={busy} onClick={() => void choose()}>
          {busy ? 'Opening…' : 'Choose play-root folder…'}
        </button>
        <button type="button" className="play-root-picker__exit" disabled={busy} onClick={() => void host.close().catch(() => {})}>
          Exit
        </button>
        {error !== null && (
          <div className="play-root-picker__error" role="alert">
            <div className="play-root-picker__error-title">Can't open this folder</div>
            <div className="play-root-picker__error-text">
              <ShownText text={[error]} />
            </div>
            <button type="button" className="error-card-button play-root-picker__error-ok" onClick={() => setError(null)}>
              OK
            </button>
          </div>
        )}
      </div>
    </div>
  );
}
