import { useEffect, useMemo, useRef, useState } from 'react';

import type { OpenPlayRoot } from '../app/playRootTypes';
import { StatusBar } from '../canvas/StatusBar';
import type { Host } from '../host';
import { editorIssues } from './derived';
import { MenuBar } from './MenuBar';
import type { MenuActions } from './MenuBar';
import * as operations from './operations';
import { dismissSaveErrors, focusItem, zoomToFit } from './operations';
import { SaveErrorOverlay } from './SaveErrorOverlay';
import { guardUnsavedChanges, save } from './saveFlow';
import type { FlowContext } from './saveFlow';
import { createEditorState } from './state';
import type { EditorState } from './state';
import { SummaryStrip } from './SummaryStrip';

export interface EditorShellProps {
  host: Host;
  playRoot: OpenPlayRoot;
  recentPlayRoots: readonly string[];
  openPlayRootByPath(path: string): Promise<void>;
  returnToStart(): void;
}

export function EditorShell({ host, playRoot, recentPlayRoots, openPlayRootByPath, returnToStart }: EditorShellProps) {
  const [state, setState] = useState<EditorState>(() =>
    createEditorState({ scan: playRoot.scan, playlist: playRoot.playlist }),
  );
  // Flows that wait on message boxes must see the state as it is when they go on.
  const latest = useRef(state);
  latest.current = state;

  const issues = useMemo(() => editorIssues(state), [state.document, state.scan]);

  const flow: FlowContext = useMemo(
    () => ({
      playRoot: playRoot.path,
      current: () => latest.current,
      // Applied at once, so a flow that reads the state right after its own update sees it.
      update: (change) => {
        latest.current = change(latest.current);
        setState(latest.current);
      },
      messageBox: (request) => host.messageBox(request),
      savePlaylist: (args) => host.invoke('save_playlist_file', { ...args }),
      now: () => performance.now(),
      later: (run, ms) => void setTimeout(run, ms),
    }),
    [host, playRoot.path],
  );

  // Close requests are held back for as long as the editor exists; the guard always sees
  // the current document. A second request while the guard is asking is ignored.
  useEffect(() => {
    let asking = false;
    return host.onCloseRequested(async () => {
      if (asking) return;
      asking = true;
      try {
        if (await guardUnsavedChanges(flow)) await host.destroy();
      } finally {
        asking = false;
      }
    });
  }, [host, flow]);

  useTestHandle(flow);

  const actions: MenuActions = {
    openPlayRoot: async () => {
      if (await guardUnsavedChanges(flow)) returnToStart();
    },
    openRecent: async (path) => {
      if (await guardUnsavedChanges(flow)) await openPlayRootByPath(path);
    },
    save: () => void save(flow),
    exit: () => void host.close().catch(() => {}),
    zoomToFit: () => flow.update(zoomToFit),
    about: async () => {
      const version = await host.version().catch(() => 'unknown');
      await host.messageBox({ title: 'About Brivo Rezevi', text: `Brivo Rezevi ${version}`, kind: 'info' });
    },
  };

  const otherRecent = recentPlayRoots.filter((path) => path !== playRoot.path);

  return (
    <div className="editor-shell" data-play-root={playRoot.path}>
      <MenuBar recentPlayRoots={otherRecent} actions={actions} />
      <SummaryStrip playStart={state.document.play_start} isDirty={state.isDirty} />
      <div className="editor-shell__panels">
        <aside className="library-panel" />
        <main className="canvas-panel">
          <div className="canvas-panel__canvas" />
          <StatusBar issues={issues} onFocusItem={(id) => flow.update((s) => focusItem(s, id, performance.now()))} />
        </main>
        <aside className="inspector-panel" />
      </div>
      {state.toastAt !== null && <div className="editor-shell__toast" role="status">Saved</div>}
      {state.saveErrors !== null && (
        <SaveErrorOverlay errors={state.saveErrors} onDismiss={() => flow.update(dismissSaveErrors)} />
      )}
    </div>
  );
}

type Operation = { [K in keyof typeof operations]: (typeof operations)[K] extends (state: EditorState, ...args: never[]) => EditorState ? K : never }[keyof typeof operations];

interface TestWindow {
  brivoTestHooks?: boolean;
  brivoEditor?: {
    state(): EditorState;
    issues(): ReturnType<typeof editorIssues>;
    apply(operation: Operation, ...args: unknown[]): void;
  };
}

// End-to-end tests edit the document through the editor's own operations. The handle
// exists only when the page asked for it before it loaded.
function useTestHandle(flow: FlowContext) {
  useEffect(() => {
    const testWindow = window as TestWindow;
    if (!testWindow.brivoTestHooks) return;
    testWindow.brivoEditor = {
      state: flow.current,
      issues: () => editorIssues(flow.current()),
      apply: (operation, ...args) =>
        flow.update((state) => (operations[operation] as (s: EditorState, ...a: unknown[]) => EditorState)(state, ...args)),
    };
    return () => {
      delete testWindow.brivoEditor;
    };
  }, [flow]);
}
