import { useEffect, useMemo, useState } from 'react';
import type { ReactNode } from 'react';

import { NODE_HEIGHT, NODE_WIDTH } from '../canvas/CanvasNode';
import { CanvasModelContext, createCanvasModel } from '../canvas/canvasModel';
import type { CanvasModel } from '../canvas/canvasModel';
import { CanvasPanel } from '../canvas/CanvasPanel';
import { CanvasMarksContext } from '../canvas/marks';
import { canvasViewAspect } from '../canvas/viewAspect';
import { besideSelection, duplicateItems, selectAll } from '../editor/groupOperations';
import type { Spacing } from '../editor/groupOperations';
import { deleteSelection, deleteSelectionKeepingChain, linkSelectionInOrder } from '../editor/groupFlows';
import type { GroupFlowContext } from '../editor/groupFlows';
import { createEditorModel } from '../editor/model';
import { openingLayout } from '../editor/openingLayout';
import type { EditorModel } from '../editor/model';
import { dismissSaveErrors, placeItems, toggleOverview, zoomToFit } from '../editor/operations';
import { createSaveFlow } from '../editor/saveFlow';
import type { SaveFlow } from '../editor/saveFlow';
import { createEditorState } from '../editor/state';
import { createEditorStore } from '../editor/store';
import type { EditorStore } from '../editor/store';
import { tidyLayout } from '../editor/tidyLayout';
import { EditorModelContext, EditorStoreContext, PlayRootContext, useEditor, useEditorStore } from '../editor/useEditor';
import { readViewMemory, storedViewMemory, NOTHING_REMEMBERED } from '../editor/viewMemory';
import type { ViewMemory } from '../editor/viewMemory';
import { savePlaylistFile, saveViewMemory } from '../host/commands';
import type { CommandChannel } from '../host/commands';
import type { Host } from '../host';
import { useHost } from '../host/HostContext';
import { playRootMediaUrl } from '../host/mediaUrls';
import { InspectorPanel } from '../inspector/InspectorPanel';
import { LibraryPanel } from '../library/LibraryPanel';
import type { OpenPlayRoot } from '../playlist/playRoot';
import { SimulatorColumn } from '../simulator/SimulatorPanel';
import { createSimulatorStore, openSimulator } from '../simulator/simulatorStore';
import { SimulatorStoreContext } from '../simulator/useSimulator';
import { editorActions } from './editorActions';
import { MenuBar } from './MenuBar';
import { recentMenuEntries } from './recentEntries';
import { SaveErrorOverlay } from './SaveErrorOverlay';
import { canvasMarksOf } from './simulatorMarks';
import { DiskChangedBar } from './DiskChangedBar';
import { useDiskFollow } from './useDiskFollow';
import { SummaryStrip } from './SummaryStrip';
import { useTestHandle } from './testHandle';

// Copies stand one node and one gap clear of what they were copied from.
const COPY_SPACING: Spacing = { x: NODE_WIDTH + 40, y: NODE_HEIGHT + 40 };
const NODE_SIZE = { width: NODE_WIDTH, height: NODE_HEIGHT };

export interface EditorShellProps {
  playRoot: OpenPlayRoot;
  recentPlayRoots: readonly string[];
  readonly openPlayRootByPath: (path: string) => Promise<void>;
  readonly returnToStart: () => void;
}

// The frame of the editor. It owns the store but reads none of it, so an edit redraws only
// the pieces whose slice changed; each of those reads its own slice through `useEditor`.
export function EditorShell({ playRoot, recentPlayRoots, openPlayRootByPath, returnToStart }: EditorShellProps) {
  const host = useHost();
  const [store] = useState(() =>
    createEditorStore(createEditorState(
      { scan: playRoot.scan, playlist: playRoot.playlist, versionStamp: playRoot.versionStamp ?? null },
      rememberedView(playRoot),
      (doc) => openingLayout(doc, NODE_SIZE, canvasViewAspect()),
    )),
  );
  // What is worked out from the editor's state, kept up to date step by step for as long as the editor lives.
  const [model] = useState(() => createEditorModel(store));
  const [canvasModel] = useState(() => createCanvasModel(model, (file) => playRootMediaUrl(host, playRoot.path, file)));
  // The simulator lives as long as the editor, so lengths typed for unknown videos
  // survive closing and reopening it.
  const [simulator] = useState(() => createSimulatorStore());
  const [marks] = useState(() => canvasMarksOf(simulator));

  // One for the editor's life: it holds the save under way, which every later save waits for.
  const [flow] = useState(() => editorSaveFlow(host, store, playRoot.path));

  // Where the nodes stand is no document change, so it is kept whenever the author saves
  // or leaves, whether or not the document was saved. Failing to keep it stops nothing.
  const rememberView = useMemo(
    () => async () => {
      const { document, positions, showOverview } = store.get();
      await keepViewMemory(host, playRoot.path, storedViewMemory(document, positions, showOverview));
    },
    [host, store, playRoot.path],
  );

  // Close requests are held back for as long as the editor exists; the guard always sees
  // the current document. A second request while the guard is asking is ignored.
  useEffect(() => {
    let asking = false;
    return host.onCloseRequested(() => {
      if (asking) return;
      asking = true;
      void flow.guardUnsavedChanges()
        .then(async (leave) => {
          if (!leave) return;
          await rememberView();
          await host.destroy();
        })
        .finally(() => {
          asking = false;
        });
    });
  }, [host, flow, rememberView]);

  // Closing or reloading the browser's tab would lose unsaved edits without the guard's box.
  useEffect(() => host.askBeforeUnload(() => store.get().isDirty), [host, store]);

  useTestHandle(store);
  const disk = useDiskFollow(host, store, playRoot.path);

  const actions = useMemo(() => {
    const asking: GroupFlowContext = { current: store.get, update: store.update, messageBox: (request) => host.messageBox(request) };
    return editorActions({
      openPlayRoot: async () => {
        if (!(await flow.guardUnsavedChanges())) return;
        await rememberView();
        returnToStart();
      },
      openRecent: async (path) => {
        if (!(await flow.guardUnsavedChanges())) return;
        await rememberView();
        await openPlayRootByPath(path);
      },
      save: () => void flow.save().then((saved) => (saved ? rememberView() : undefined)),
      exit: () => void host.close().catch(() => {}),
      selectAll: () => store.update(selectAll),
      linkInOrder: () => linkSelectionInOrder(asking, false),
      linkInOrderAsLoop: () => linkSelectionInOrder(asking, true),
      duplicate: () => store.update((state) => duplicateItems(state, state.selectedIds, besideSelection(state, COPY_SPACING))),
      delete: () => deleteSelection(asking),
      deleteKeepingChain: () => deleteSelectionKeepingChain(asking),
      zoomToFit: () => store.update(zoomToFit),
      toggleOverview: () => store.update(toggleOverview),
      tidyLayout: () => {
        const places = tidyLayout(store.get().document, NODE_SIZE, canvasViewAspect());
        store.update((state) => placeItems(state, places));
      },
      simulatePlayback: () => simulator.update(openSimulator),
      about: async () => {
        const version = await host.version().catch(() => 'unknown');
        await host.messageBox({ title: `About ${__APP_NAME__}`, text: `${__APP_NAME__} ${version}`, kind: 'info' });
      },
    });
  }, [flow, host, store, simulator, returnToStart, openPlayRootByPath, rememberView]);

  const recent = useMemo(() => recentMenuEntries(recentPlayRoots, playRoot.path), [recentPlayRoots, playRoot.path]);

  return (
    <EditorContexts store={store} model={model} canvasModel={canvasModel}>
      <PlayRootContext.Provider value={playRoot.path}>
        <SimulatorStoreContext.Provider value={simulator}>
          <CanvasMarksContext.Provider value={marks}>
            <BusyHold playRoot={playRoot.path}>
              <MenuBar recentPlayRoots={recent} actions={actions} />
              <ConnectedSummaryStrip />
              <div className="editor-shell__panels">
                <aside className="editor-shell__library">
                  <LibraryPanel />
                </aside>
                <main className="editor-shell__canvas">
                  {disk.changedOnDisk && <DiskChangedBar onReload={disk.reload} onKeepMine={disk.keepMine} />}
                  <CanvasPanel />
                </main>
                <aside className="editor-shell__inspector">
                  <SimulatorColumn>
                    <InspectorPanel />
                  </SimulatorColumn>
                </aside>
              </div>
              <Toast />
              <ConnectedSaveErrorOverlay />
            </BusyHold>
          </CanvasMarksContext.Provider>
        </SimulatorStoreContext.Provider>
      </PlayRootContext.Provider>
    </EditorContexts>
  );
}

// The editor's store and the values worked out from it, for every part inside.
function EditorContexts({ store, model, canvasModel, children }: { store: EditorStore; model: EditorModel; canvasModel: CanvasModel; children: ReactNode }) {
  return (
    <EditorStoreContext.Provider value={store}>
      <EditorModelContext.Provider value={model}>
        <CanvasModelContext.Provider value={canvasModel}>{children}</CanvasModelContext.Provider>
      </EditorModelContext.Provider>
    </EditorStoreContext.Provider>
  );
}

function editorSaveFlow(host: Host, store: EditorStore, playRoot: string): SaveFlow {
  return createSaveFlow({
    playRoot,
    current: store.get,
    update: store.update,
    messageBox: (request) => host.messageBox(request),
    savePlaylist: (args) => savePlaylistFile(host, args),
    now: () => performance.now(),
    later: (run, ms) => void setTimeout(run, ms),
  });
}

// A remembered view that cannot be used is a fresh start, noted once in the console.
function rememberedView(playRoot: OpenPlayRoot): ViewMemory {
  const read = readViewMemory(playRoot.viewMemory);
  if ('memory' in read) return read.memory;
  console.warn(`The remembered layout of ${playRoot.path} is ignored: ${read.ignored}`);
  return NOTHING_REMEMBERED;
}

async function keepViewMemory(host: CommandChannel, path: string, memory: Readonly<Record<string, unknown>>): Promise<void> {
  try {
    await saveViewMemory(host, path, memory);
  } catch (error) {
    console.warn(`The layout of ${path} could not be remembered: ${String(error)}`);
  }
}

function ConnectedSummaryStrip() {
  const playStart = useEditor((state) => state.document.play_start);
  const isDirty = useEditor((state) => state.isDirty);
  return <SummaryStrip playStart={playStart} isDirty={isDirty} />;
}

function Toast() {
  const shown = useEditor((state) => state.toastAt !== null);
  return shown ? (
    <div className="editor-shell__toast" role="status">
      Saved
    </div>
  ) : null;
}

function ConnectedSaveErrorOverlay() {
  const errors = useEditor((state) => state.saveErrors);
  const store = useEditorStore();
  return errors === null ? null : <SaveErrorOverlay errors={errors} onDismiss={() => store.update(dismissSaveErrors)} />;
}

// While the editor is busy nothing in it takes input, keyboard included; the overlay says
// why. Only this frame redraws when that changes: the panels inside are the shell's.
function BusyHold({ playRoot, children }: { playRoot: string; children: ReactNode }) {
  const busy = useEditor((state) => state.busy);
  return (
    <div className="editor-shell" data-play-root={playRoot} inert={busy}>
      {children}
      {busy && (
        <div className="editor-shell__busy" role="status">
          Saving…
        </div>
      )}
    </div>
  );
}
