// Keeps the open editor in step with its play-root on disk: the back end watches the
// folders and answers a waiting call once a change has settled; the page then rescans and
// looks at playlist.brv. Coming back to the page (a browser tab regaining focus) does the
// same, for changes no watch could see.
import { useEffect, useMemo, useState } from 'react';

import { refreshFromDisk, reloadFromDisk } from '../editor/diskFollow';
import type { DiskFollowContext } from '../editor/diskFollow';
import type { EditorStore } from '../editor/store';
import type { Host } from '../host';
import {
  loadPlaylistFile,
  notAFile,
  playlistChangedOnDisk,
  scanPlayRoot,
  stopWatchingPlayRoot,
  waitPlayRootChange,
  watchPlayRoot,
} from '../host/commands';

// After a failed wait (the host busy or restarting), before asking again.
const RETRY_MS = 1000;

export interface DiskFollow {
  /** playlist.brv was changed by another program: the bar is shown. */
  readonly changedOnDisk: boolean;
  readonly reload: () => void;
  readonly keepMine: () => void;
}

function whenNotSaving(store: EditorStore): Promise<void> {
  if (!store.get().saving) return Promise.resolve();
  return new Promise((resolve) => {
    const stop = store.subscribe(() => {
      if (store.get().saving) return;
      stop();
      resolve();
    });
  });
}

export function useDiskFollow(host: Host, store: EditorStore, playRoot: string): DiskFollow {
  const [changedOnDisk, setChangedOnDisk] = useState(false);

  const context = useMemo<DiskFollowContext>(
    () => ({
      current: store.get,
      update: store.update,
      scan: () => scanPlayRoot(host, playRoot),
      playlistChanged: (stamp) => playlistChangedOnDisk(host, playRoot, stamp),
      saveDone: () => whenNotSaving(store),
      showChangedBar: () => setChangedOnDisk(true),
    }),
    [host, store, playRoot],
  );

  // A save (Overwrite) or a reload makes the editor's version the one on disk: the bar has said its piece.
  useEffect(() => {
    let stamp = store.get().versionStamp;
    return store.subscribe(() => {
      const now = store.get().versionStamp;
      if (now === stamp) return;
      stamp = now;
      setChangedOnDisk(false);
    });
  }, [store]);

  useEffect(() => {
    let live = true;
    const withdrawn = new AbortController();
    // One refresh at a time; changes that come while one runs make one more after it.
    let running = false;
    let again = false;
    const refresh = async () => {
      if (running) {
        again = true;
        return;
      }
      running = true;
      do {
        again = false;
        await refreshFromDisk(context).catch((error: unknown) => console.warn(`The play-root could not be scanned again: ${String(error)}`));
      } while (again && live);
      running = false;
    };

    let watch: number | null = null;
    void (async () => {
      const watching = await watchPlayRoot(host, playRoot).catch(() => null);
      if (watching === null) return;
      watch = watching.watch;
      if (!live) {
        void stopWatchingPlayRoot(host, watching.watch).catch(() => {});
        return;
      }
      let seen = watching.seen;
      // What changed between the scan taken at opening and the watch's start is seen now.
      void refresh();
      while (live) {
        let next: number | null;
        try {
          next = await waitPlayRootChange(host, watching.watch, seen, withdrawn.signal);
        } catch {
          if (!live) return;
          await new Promise((resume) => setTimeout(resume, RETRY_MS));
          continue;
        }
        if (next === null || !live) return;
        if (next !== seen) {
          seen = next;
          void refresh();
        }
      }
    })();

    const onFocus = () => void refresh();
    const onVisible = () => {
      if (document.visibilityState === 'visible') void refresh();
    };
    window.addEventListener('focus', onFocus);
    document.addEventListener('visibilitychange', onVisible);
    return () => {
      live = false;
      withdrawn.abort();
      window.removeEventListener('focus', onFocus);
      document.removeEventListener('visibilitychange', onVisible);
      if (watch !== null) void stopWatchingPlayRoot(host, watch).catch(() => {});
    };
  }, [host, playRoot, context]);

  return useMemo(
    () => ({
      changedOnDisk,
      reload: () =>
        void reloadFromDisk({
          current: store.get,
          update: store.update,
          scan: () => scanPlayRoot(host, playRoot),
          load: () =>
            loadPlaylistFile(host, playRoot).catch((error: unknown) => {
              throw notAFile(error) ?? error;
            }),
          messageBox: (request) => host.messageBox(request),
          hideChangedBar: () => setChangedOnDisk(false),
        }),
      // The bar goes; a later Save meets the change and asks as it always does.
      keepMine: () => setChangedOnDisk(false),
    }),
    [changedOnDisk, host, store, playRoot],
  );
}
