// End-to-end tests edit the document through the editor's own operations. The handle
// exists only when the page asked for it before it loaded.
import { useEffect } from 'react';

import { editorIssues } from '../editor/derived';
import * as groupOperations from '../editor/groupOperations';
import * as singleOperations from '../editor/operations';
import type { EditorState } from '../editor/state';
import type { EditorStore } from '../editor/store';

const operations = { ...singleOperations, ...groupOperations };

type OperationName = {
  [K in keyof typeof operations]: (typeof operations)[K] extends (state: EditorState, ...args: never[]) => EditorState ? K : never;
}[keyof typeof operations];

interface TestWindow {
  brivoTestHooks?: boolean;
  brivoEditor?: {
    state(): EditorState;
    issues(): ReturnType<typeof editorIssues>;
    apply(operation: OperationName, ...args: unknown[]): void;
  };
}

export function useTestHandle(store: EditorStore): void {
  useEffect(() => {
    const testWindow = window as TestWindow;
    if (!testWindow.brivoTestHooks) return;
    testWindow.brivoEditor = {
      state: store.get,
      issues: () => editorIssues(store.get()),
      apply: (operation, ...args) =>
        store.update((state) => (operations[operation] as (s: EditorState, ...a: unknown[]) => EditorState)(state, ...args)),
    };
    return () => {
      delete testWindow.brivoEditor;
    };
  }, [store]);
}
