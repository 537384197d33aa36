// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { describe, expect, it } from 'vitest';

import { playlist, scanOf, video } from '../playlist/testing';
import { deleteItem, moveItem, select } from './operations';
import { createEditorState } from './state';
import { createEditorStore } from './store';
import { EditorStoreContext, useEditor } from './useEditor';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const sameIds = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((id, i) => id === b[i]);

describe('reading the editor store', () => {
  it('redraws a reader only when its slice changes by the given equality', async () => {
    const store = createEditorStore(createEditorState({ scan: scanOf([]), playlist: playlist('a', [video('a'), video('b')]) }));
    const seen: string[][] = [];
    function Ids() {
      // A fresh array on every call: without the equality every change would redraw.
      const ids = useEditor((state) => [...state.positions.keys()], sameIds);
      seen.push(ids);
      return null;
    }
    const root = createRoot(document.createElement('div'));
    await act(async () =>
      root.render(
        <EditorStoreContext.Provider value={store}>
          <Ids />
        </EditorStoreContext.Provider>,
      ),
    );
    let notified = 0;
    store.subscribe(() => notified++);

    act(() => store.update((state) => moveItem(state, 'a', { x: 9, y: 9 })));
    act(() => store.update((state) => select(state, null)));
    expect(store.get().positions.get('a')).toEqual({ x: 9, y: 9 });
    expect(notified).toBe(1);
    expect(seen).toEqual([['a', 'b']]);

    act(() => store.update((state) => deleteItem(state, 'a')));
    expect(seen).toEqual([['a', 'b'], ['b']]);
    act(() => root.unmount());
  });
});
