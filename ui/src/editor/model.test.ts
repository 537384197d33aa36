import { describe, expect, it } from 'vitest';
import { image, playlist, scanOf, video } from '../playlist/testing';
import type { PlaylistFile } from '../playlist/types';
import { createEditorModel } from './model';
import { createItem, deleteItem, moveItem, select, setPlayStart, toggleOverview, updateFields } from './operations';
import type { EditorState } from './state';
import { createEditorState } from './state';
import { createEditorStore } from './store';

const scan = scanOf(['videos/a', 'videos/intro.mp4', 'videos/b'], ['images/b.png']);

function opened(doc: PlaylistFile) {
  const store = createEditorStore(createEditorState({ scan, playlist: doc }));
  const model = createEditorModel(store);
  const apply = (operation: (state: EditorState) => EditorState) => store.update(operation);
  const messages = () => model.issues(store.get()).map((issue) => issue.message);
  return { store, model, apply, messages };
}

describe("the editor's model", () => {
  it('issues follow every edit of the document', () => {
    const { apply, messages, model, store } = opened(playlist('', [video('a'), image('b.png')]));
    expect(messages()).toEqual(['play_start is not set — mark one item as the start item.']);
    apply((state) => setPlayStart(state, 'a'));
    expect(messages()).toEqual([]);
    apply((state) => updateFields(state, 'a', { file: 'videos/gone' }));
    expect(model.issues(store.get())).toEqual([
      { severity: 'blocking', message: 'Item "a": file "videos/gone" doesn\'t exist.', itemId: 'a' },
    ]);
    apply((state) => deleteItem(state, 'a'));
    expect(messages()).toEqual(['play_start is not set — mark one item as the start item.']);
  });

  // play_start names the item "first" by its file's base name, so a relink alone decides it.
  it.each([
    ['away from the start name', 'videos/intro.mp4', 'videos/a', ['play_start "intro.mp4" doesn\'t match any item.']],
    ['onto the start name', 'videos/a', 'videos/intro.mp4', []],
  ])('a relink %s settles the start item afresh', (_, from, to, expected) => {
    const { apply, messages } = opened(playlist('intro.mp4', [video('first', { file: from }), video('b')]));
    messages();
    apply((state) => updateFields(state, 'first', { file: to }));
    expect(messages()).toEqual(expected);
  });

  it('hands out the very same values while a step leaves them alone', () => {
    const { apply, model, store } = opened(playlist('a', [video('a'), video('b'), video('gone')]));
    const read = () => [model.issues, model.placedFiles, model.itemIds, model.keyedItems].map((of) => of(store.get()));
    const before = read();
    apply((state) => select(moveItem(state, 'a', { x: 1, y: 1 }), 'a'));
    apply(toggleOverview);
    expect(read()).toEqual(before);
    read().forEach((value, at) => expect(value).toBe(before[at]));

    // An edit of one item keeps every other entry, the ids and the files.
    apply((state) => updateFields(state, 'b', { volume: 5 }));
    const [issues, placed, ids, keyed] = read() as [unknown, unknown, unknown, readonly { item: unknown }[]];
    expect([issues, placed, ids]).toEqual(before.slice(0, 3));
    expect(issues).toBe(before[0]);
    expect(placed).toBe(before[1]);
    expect(ids).toBe(before[2]);
    const keyedBefore = before[3] as typeof keyed;
    expect(keyed.map((entry, at) => entry === keyedBefore[at])).toEqual([true, false, true]);
  });

  it('placed files are the files of all items, duplicates and unknown ones included', () => {
    const { model, store } = opened(playlist('', [video('a'), video('a2', { file: 'videos/a' }), video('z', { file: '/abs/z.mp4' })]));
    expect(model.placedFiles(store.get())).toEqual(new Set(['videos/a', '/abs/z.mp4']));
  });

  it('takes in several steps between two reads, and a state made without an operation', () => {
    const { apply, messages, store } = opened(playlist('a', [video('a')]));
    messages();
    apply((state) => createItem(state, { relativePath: 'videos/a', kind: 'video' }, { x: 0, y: 0 }));
    apply((state) => updateFields(state, 'a', { file: 'videos/none' }));
    apply((state) => deleteItem(state, 'a(2)'));
    expect(messages()).toEqual(['Item "a": file "videos/none" doesn\'t exist.']);
    // A state spread by hand tells nothing about its step: it is worked out whole.
    apply((state) => ({ ...state, document: playlist('x', [...state.document.playlist]) }));
    expect(messages()).toEqual(['play_start "x" doesn\'t match any item.', 'Item "a": file "videos/none" doesn\'t exist.']);
    expect(store.get().document.play_start).toBe('x');
  });
});
