import { useMemo } from 'react';

import { useEditorStore, usePlayRootPath } from '../editor/useEditor';
import { rescan } from '../editor/diskFollow';
import { pickRelinkFile, scanPlayRoot } from '../host/commands';
import { useHost } from '../host/HostContext';
import { deleteAfterConfirming, relinkItem } from './inspectorFlows';
import type { InspectorFlowContext } from './inspectorFlows';

export interface InspectorFlows {
  /** Asks for a file in the play-root's subfolder and relinks the item to it. */
  readonly relink: (id: string, subfolder: string) => void;
  /** Asks the author, then deletes the item. */
  readonly confirmDelete: (id: string) => void;
}

/** The inspector's exchanges with the author through the host, bound to the open editor. */
export function useInspectorFlows(): InspectorFlows {
  const store = useEditorStore();
  const host = useHost();
  const playRoot = usePlayRootPath();
  return useMemo(() => {
    const context: InspectorFlowContext = {
      playRoot,
      current: store.get,
      update: store.update,
      pickRelinkFile: (root, subfolder) => pickRelinkFile(host, root, subfolder),
      rescan: () => rescan({ scan: () => scanPlayRoot(host, playRoot), update: store.update }),
      messageBox: (request) => host.messageBox(request),
    };
    return {
      relink: (id, subfolder) => void relinkItem(context, id, subfolder),
      confirmDelete: (id) => void deleteAfterConfirming(context, id),
    };
  }, [host, playRoot, store]);
}
