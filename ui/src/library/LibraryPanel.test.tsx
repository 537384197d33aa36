// @vitest-environment happy-dom
import { act, Profiler } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it } from 'vitest';

import { createItem, deleteItem, updateFields } from '../editor/operations';
import { createEditorState } from '../editor/state';
import type { EditorState } from '../editor/state';
import { createEditorStore } from '../editor/store';
import type { EditorStore } from '../editor/store';
import { createEditorModel } from '../editor/model';
import { EditorModelContext, EditorStoreContext, PlayRootContext } from '../editor/useEditor';
import type { Host } from '../host';
import { HostContext } from '../host/HostContext';
import { readDragPayloads } from '../playlist/dragPayload';
import { image, playlist, scanOf, video } from '../playlist/testing';
import { LibraryPanel } from './LibraryPanel';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const fakeHost = { mediaUrl: (path: string) => `media:${path}`, invoke: async () => null } as unknown as Host;

let cleanup = () => {};
afterEach(() => cleanup());

async function mount(store: EditorStore) {
  const container = document.createElement('div');
  document.body.append(container);
  const root = createRoot(container);
  const redraws = { count: 0 };
  await act(async () =>
    root.render(
      <HostContext.Provider value={fakeHost}>
        <EditorStoreContext.Provider value={store}>
          <EditorModelContext.Provider value={createEditorModel(store)}>
            <PlayRootContext.Provider value="/plays/lobby">
              <Profiler id="library" onRender={(_, phase) => void (phase !== 'mount' && redraws.count++)}>
                <LibraryPanel />
              </Profiler>
            </PlayRootContext.Provider>
          </EditorModelContext.Provider>
        </EditorStoreContext.Provider>
      </HostContext.Provider>,
    ),
  );
  cleanup = () => {
    act(() => root.unmount());
    container.remove();
  };
  const texts = (selector: string) => [...container.querySelectorAll(selector)].map((e) => e.textContent);
  const marked = () =>
    [...container.querySelectorAll('.library-panel__item--placed')].map((row) => [
      row.querySelector('.library-panel__item-name')!.textContent,
      row.querySelectorAll('.library-panel__item-check').length,
    ]);
  return { container, texts, marked, redraws };
}

const storeOf = (scan: EditorState['scan'], items = [video('a.mp4')]) =>
  createEditorStore(createEditorState({ scan, playlist: playlist(items[0]?.id ?? '', items) }));

describe('library panel', () => {
  it('lists the scan as given, with counts, icons and the empty text of an empty list', async () => {
    const { texts } = await mount(storeOf(scanOf(['videos/b.mp4', 'videos/a.mp4', 'videos/Ω #1 %.webm'])));
    expect(texts('.library-panel__header')).toEqual(['Library']);
    expect(texts('.library-panel__section-title')).toEqual(['Videos 3', 'Images 0']);
    expect(texts('.library-panel__count')).toEqual(['3', '0']);
    expect(texts('.library-panel__item-name')).toEqual(['b.mp4', 'a.mp4', 'Ω #1 %.webm']);
    expect(texts('.library-panel__item-icon')).toEqual(['🎬', '🎬', '🎬']);
    expect(texts('.library-panel__empty')).toEqual(['No files in images/']);
  });

  it('marks each used file once and follows deletes and relinks', async () => {
    const scan = scanOf(['videos/a.mp4', 'videos/b.mp4'], ['images/x.png', 'images/y.png']);
    const store = storeOf(scan, [video('a.mp4'), video('a.mp4(2)', { file: 'videos/a.mp4' }), image('x.png')]);
    const { marked, texts } = await mount(store);
    expect(texts('.library-panel__item-icon')).toEqual(['🎬', '🎬', '🖼️', '🖼️']);
    const steps: [string, (s: EditorState) => EditorState, (string | number)[][]][] = [
      ['as loaded', (s) => s, [['a.mp4', 1], ['x.png', 1]]],
      ['one of two users deleted', (s) => deleteItem(s, 'a.mp4'), [['a.mp4', 1], ['x.png', 1]]],
      ['the other deleted', (s) => deleteItem(s, 'a.mp4(2)'), [['x.png', 1]]],
      ['image relinked', (s) => updateFields(s, 'x.png', { file: 'images/y.png' }), [['y.png', 1]]],
      ['a video dropped twice', (s) => createItem(createItem(s, { relativePath: 'videos/b.mp4', kind: 'video' }, { x: 0, y: 0 }), { relativePath: 'videos/b.mp4', kind: 'video' }, { x: 0, y: 0 }), [['b.mp4', 1], ['y.png', 1]]],
    ];
    for (const [step, operation, expected] of steps) {
      act(() => store.update(operation));
      expect(marked(), step).toEqual(expected);
    }
  });

  it('an edit that leaves the used files as they were does not redraw the panel', async () => {
    const store = storeOf(scanOf(['videos/a.mp4', 'videos/b.mp4']));
    const { redraws } = await mount(store);
    act(() => store.update((s) => updateFields(s, 'a.mp4', { volume: 40 })));
    act(() => store.update((s) => updateFields(s, 'a.mp4', { file: 'videos/a.mp4' })));
    expect(redraws.count).toBe(0);
    act(() => store.update((s) => updateFields(s, 'a.mp4', { file: 'videos/b.mp4' })));
    expect(redraws.count).toBe(1);
  });

  it('a click on a row focuses the items placed from its file in turn, redrawing the panel only when it picks another row', async () => {
    const store = storeOf(scanOf(['videos/a.mp4', 'videos/b.mp4', 'videos/a long name that the panel cuts.mp4']), [
      video('a.mp4'),
      video('b.mp4'),
      video('a.mp4(2)', { file: 'videos/a.mp4' }),
    ]);
    const { container, redraws } = await mount(store);
    const row = (name: string) =>
      [...container.querySelectorAll<HTMLElement>('.library-panel__item')].find(
        (item) => item.querySelector('.library-panel__item-name')!.textContent === name,
      )!;
    // A name cut short by the panel shows whole under the pointer.
    expect([...container.querySelectorAll('.library-panel__item-name')].map((name) => name.getAttribute('title'))).toEqual([
      'a.mp4',
      'b.mp4',
      'a long name that the panel cuts.mp4',
    ]);
    const focused = () => [store.get().selectedId, store.get().focusRequest?.id];
    for (const [name, expected] of [
      ['a.mp4', 'a.mp4'],
      ['a.mp4', 'a.mp4(2)'],
      ['a.mp4', 'a.mp4'],
      ['b.mp4', 'b.mp4'],
      ['a long name that the panel cuts.mp4', 'b.mp4'],
    ] as const) {
      act(() => row(name).click());
      expect(focused(), `after a click on ${name}`).toEqual([expected, expected]);
    }
    // The row picked changed three times (a, b, the long name); focusing items redrew nothing.
    expect(redraws.count).toBe(3);
  });

  it('every row takes the keyboard focus, and Enter on it does what a click does', async () => {
    const store = storeOf(scanOf(['videos/a.mp4', 'videos/b.mp4'], ['images/x.png']), [video('a.mp4'), video('b.mp4')]);
    const { container } = await mount(store);
    const rows = [...container.querySelectorAll<HTMLElement>('.library-panel__item')];
    expect(rows.map((row) => row.tabIndex)).toEqual([0, 0, 0]);
    const press = (row: HTMLElement, key: string) =>
      act(() => void row.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true })));
    press(rows[1]!, ' ');
    press(rows[1]!, 'ArrowDown');
    expect(store.get().focusRequest).toBeNull();
    press(rows[1]!, 'Enter');
    expect([store.get().selectedId, store.get().focusRequest?.id]).toEqual(['b.mp4', 'b.mp4']);
  });

  it('shows a name as written, with its reordering characters as markers', async () => {
    const { container } = await mount(storeOf(scanOf(['videos/\u202ecod.exe.mp4'])));
    const name = container.querySelector('.library-panel__item-name')!;
    expect(name.querySelector('bdi')?.textContent).toBe('⟨U+202E⟩cod.exe.mp4');
    expect(name.querySelector('.shown-name__hidden')?.textContent).toBe('⟨U+202E⟩');
    expect(name.getAttribute('title')).toBe('⟨U+202E⟩cod.exe.mp4');
  });

  it('greys a file whose name is not UTF-8, with the hint, and it cannot be dragged', async () => {
    const scan = { videos: [{ name: 'bad\ufffd.mp4', relative_path: 'videos/bad\ufffd.mp4', name_not_utf8: true }, ...scanOf(['videos/good.mp4']).videos], images: [] };
    const { container } = await mount(storeOf(scan));
    const [bad, good] = [...container.querySelectorAll<HTMLElement>('.library-panel__item')];
    expect(bad!.className).toContain('library-panel__item--unusable');
    expect([bad!.getAttribute('draggable'), bad!.title, bad!.getAttribute('aria-disabled')]).toEqual([
      'false',
      'rename this file: its name is not valid UTF-8',
      'true',
    ]);
    expect(good!.className).not.toContain('library-panel__item--unusable');
    expect(good!.getAttribute('draggable')).toBe('true');
    const drag = new Event('dragstart', { bubbles: true, cancelable: true });
    act(() => void bad!.dispatchEvent(drag));
    expect(drag.defaultPrevented).toBe(true);
  });
});

type Keys = { shiftKey?: boolean; ctrlKey?: boolean; metaKey?: boolean };

function rowsOf(container: HTMLElement) {
  const row = (name: string) =>
    [...container.querySelectorAll<HTMLElement>('.library-panel__item')].find(
      (item) => item.querySelector('.library-panel__item-name')!.textContent === name,
    )!;
  const click = (name: string, keys: Keys = {}) =>
    act(() => void row(name).dispatchEvent(new MouseEvent('click', { bubbles: true, ...keys })));
  const key = (target: Element, key: string, keys: Keys = {}) => {
    const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...keys });
    act(() => void target.dispatchEvent(event));
    return event;
  };
  const selected = () =>
    [...container.querySelectorAll('.library-panel__item--selected')].map((item) => item.querySelector('.library-panel__item-name')!.textContent);
  // What a drag starting on the row puts under each type.
  const drag = (name: string) => {
    const data: Record<string, string> = {};
    const event = new Event('dragstart', { bubbles: true, cancelable: true });
    Object.defineProperty(event, 'dataTransfer', { value: { setData: (type: string, value: string) => (data[type] = value), effectAllowed: '' } });
    act(() => void row(name).dispatchEvent(event));
    return data;
  };
  return { row, click, key, selected, drag };
}

const carried = (data: Record<string, string>) => readDragPayloads({ getData: (type) => data[type] ?? '' });

describe('picking several rows', () => {
  const scan = scanOf(['videos/a.mp4', 'videos/b.mp4', 'videos/c.mp4', 'videos/d.mp4'], ['images/x.png', 'images/y.png', 'images/z.png']);

  it('picks one row, a range within its section from the last clicked row, and rows in and out', async () => {
    const store = storeOf(scan, [video('a.mp4'), video('b.mp4')]);
    const { container } = await mount(store);
    const { click, selected } = rowsOf(container);
    const steps: [string, string, Keys, string[]][] = [
      ['a click', 'b.mp4', {}, ['b.mp4']],
      ['Shift down', 'd.mp4', { shiftKey: true }, ['b.mp4', 'c.mp4', 'd.mp4']],
      ['Shift up from the same anchor', 'a.mp4', { shiftKey: true }, ['a.mp4', 'b.mp4']],
      ['Ctrl out', 'a.mp4', { ctrlKey: true }, ['b.mp4']],
      ['Cmd in, across sections', 'y.png', { metaKey: true }, ['b.mp4', 'y.png']],
      ['Shift from the new anchor', 'z.png', { shiftKey: true }, ['y.png', 'z.png']],
      ['Shift in another section than the anchor picks the row alone', 'c.mp4', { shiftKey: true }, ['c.mp4']],
      ['a click replaces all', 'x.png', {}, ['x.png']],
    ];
    for (const [step, name, keys, expected] of steps) {
      click(name, keys);
      expect(selected(), step).toEqual(expected);
    }
    // Only a plain click asks for the item of the file: the Shift and Ctrl clicks on a.mp4 left b.mp4 focused.
    expect(store.get().selectedId).toBe('b.mp4');
  });

  it('Ctrl/Cmd+A picks the section of the focused row, else of the row last clicked; Escape lets go', async () => {
    const { container } = await mount(storeOf(scan));
    const { row, click, key, selected } = rowsOf(container);
    const panel = container.querySelector('.library-panel')!;
    expect(key(panel, 'a', { ctrlKey: true }).defaultPrevented).toBe(true);
    expect(selected(), 'nothing clicked yet').toEqual([]);
    expect(key(row('y.png'), 'a', { ctrlKey: true }).defaultPrevented).toBe(true);
    expect(selected()).toEqual(['x.png', 'y.png', 'z.png']);
    click('b.mp4', { ctrlKey: true });
    key(panel, 'A', { metaKey: true, shiftKey: true });
    expect(selected()).toEqual(['a.mp4', 'b.mp4', 'c.mp4', 'd.mp4']);
    expect(key(row('a.mp4'), 'a').defaultPrevented, 'a plain a').toBe(false);
    key(panel, 'Escape');
    expect(selected()).toEqual([]);
  });

  it('a drag from a picked row carries all picked files in library order; from another row, that file alone as before', async () => {
    const { container } = await mount(storeOf(scan));
    const { click, drag } = rowsOf(container);
    click('z.png');
    click('c.mp4', { ctrlKey: true });
    click('a.mp4', { ctrlKey: true });
    expect(carried(drag('z.png'))).toEqual([
      { relativePath: 'videos/a.mp4', kind: 'video' },
      { relativePath: 'videos/c.mp4', kind: 'video' },
      { relativePath: 'images/z.png', kind: 'image' },
    ]);
    expect(drag('b.mp4')).toEqual({ 'application/brivo-item': '{"relativePath":"videos/b.mp4","kind":"video"}' });
    click('d.mp4');
    expect(drag('d.mp4')).toEqual({ 'application/brivo-item': '{"relativePath":"videos/d.mp4","kind":"video"}' });
  });

  it('never picks a file that cannot be placed', async () => {
    const bad = { name: 'bad\ufffd.mp4', relative_path: 'videos/bad\ufffd.mp4', name_not_utf8: true };
    const { container } = await mount(storeOf({ videos: [...scanOf(['videos/a.mp4']).videos, bad, ...scanOf(['videos/c.mp4']).videos], images: [] }));
    const { click, key, selected, row } = rowsOf(container);
    click('a.mp4');
    click('c.mp4', { shiftKey: true });
    expect(selected()).toEqual(['a.mp4', 'c.mp4']);
    key(row('a.mp4'), 'a', { ctrlKey: true });
    expect(selected()).toEqual(['a.mp4', 'c.mp4']);
  });

  it('picks all of a 20,000-file section while drawing only the rows in view, and drags them all', async () => {
    const names = Array.from({ length: 20_000 }, (_, at) => `videos/v${at}.mp4`);
    const { container } = await mount(storeOf(scanOf(names), []));
    const { row, key, drag, click } = rowsOf(container);
    click('v0.mp4');
    key(row('v0.mp4'), 'a', { ctrlKey: true });
    const drawn = container.querySelectorAll('.library-panel__item').length;
    expect(drawn).toBeLessThan(200);
    expect(container.querySelectorAll('.library-panel__item--selected').length).toBe(drawn);
    const items = carried(drag('v5.mp4'));
    expect([items.length, items[19_999]!.relativePath]).toEqual([20_000, 'videos/v19999.mp4']);
  });
});
