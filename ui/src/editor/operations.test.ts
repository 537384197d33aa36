import { describe, expect, it } from 'vitest';
import type { PlaylistFile } from '../playlist/types';
import {
  createItem,
  deleteItem,
  dismissSaveErrors,
  focusItem,
  focusItemWithFile,
  hideToast,
  moveItem,
  placeItems,
  saveFailed,
  saveSucceeded,
  select,
  setPlayStart,
  updateFields,
  zoomToFit,
} from './operations';
import { playlistForSave } from './save';
import type { EditorState } from './state';
import { createEditorState } from './state';
import { image, jumps, playlist, scanOf, video } from '../playlist/testing';

const scan = scanOf(['videos/intro.mp4'], ['images/logo.png']);

function editor(doc: PlaylistFile, extra: Partial<EditorState> = {}): EditorState {
  return { ...createEditorState({ scan, playlist: deepFreeze(doc) }), ...extra };
}

function deepFreeze<T>(value: T): T {
  if (value && typeof value === 'object') {
    for (const inner of Object.values(value)) deepFreeze(inner);
    Object.freeze(value);
  }
  return value;
}

const ids = (state: EditorState) => state.document.playlist.map((item) => item.id);
const dropVideo = (state: EditorState, relativePath = 'videos/intro.mp4') =>
  createItem(state, { relativePath, kind: 'video' }, { x: 1, y: 2 });

describe('create item', () => {
  it('numbers repeated drops of one file and reuses a freed number', () => {
    let state = editor(playlist('', []));
    state = dropVideo(dropVideo(dropVideo(state)));
    expect(ids(state)).toEqual(['intro.mp4', 'intro.mp4(2)', 'intro.mp4(3)']);
    state = dropVideo(deleteItem(state, 'intro.mp4(2)'));
    expect(ids(state)).toEqual(['intro.mp4', 'intro.mp4(3)', 'intro.mp4(2)']);
  });

  it.each([
    ['keeps the extension, so same-named files of two kinds do not clash', [], ['videos/logo.mp4', 'images/logo.png'], ['logo.mp4', 'logo.png']],
    ['takes the base name after a backslash too', [], ['videos\\clip.mp4', 'videos/clip.mp4'], ['clip.mp4', 'clip.mp4(2)']],
    ['skips a number an existing id already holds', ['a(2)'], ['videos/a', 'videos/a', 'videos/a'], ['a', 'a(3)', 'a(4)']],
    ['puts no blank before the number', [], ['x/a b', 'y/a b'], ['a b', 'a b(2)']],
  ])('%s', (_, existing, paths, added) => {
    let state = editor(playlist('', existing.map((id) => video(id))));
    for (const path of paths) state = dropVideo(state, path);
    expect(ids(state)).toEqual([...existing, ...added]);
  });

  it('builds a bare video and an image with timeout 5, appended at the end', () => {
    let state = editor(playlist('a', [video('a')]), { selectedId: 'a' });
    state = dropVideo(state);
    state = createItem(state, { relativePath: 'images/logo.png', kind: 'image' }, { x: -5, y: 7.5 });
    expect(state.document.playlist.slice(1)).toEqual([
      { type: 'video', id: 'intro.mp4', file: 'videos/intro.mp4', serial_triggers: [], time_triggers: [] },
      { type: 'image', id: 'logo.png', file: 'images/logo.png', timeout: 5, serial_triggers: [], time_triggers: [] },
    ]);
    expect(Object.keys(state.document.playlist[1]!)).not.toContain('volume');
    expect(state.positions.get('logo.png')).toEqual({ x: -5, y: 7.5 });
    expect(state.selectedId).toBe('a');
    expect(state.document.play_start).toBe('a');
  });
});

describe('move item', () => {
  it('changes only the position, leaving the document and the unsaved flag alone', () => {
    for (const isDirty of [false, true]) {
      const before = editor(playlist('a', [video('a')]), { isDirty });
      const after = moveItem(before, 'a', { x: 10, y: 20 });
      expect(after.positions.get('a')).toEqual({ x: 10, y: 20 });
      expect(before.positions.get('a')).toEqual({ x: 0, y: 0 });
      expect(after.document).toBe(before.document);
      expect(after.isDirty).toBe(isDirty);
    }
  });

  it('places tidied items like a drag, keeps items the tidy did not know and fits the view', () => {
    const before = editor(playlist('a', [video('a'), video('new')]), { isDirty: false });
    const places = new Map([
      ['a', { x: 5, y: 6 }],
      ['removed', { x: 1, y: 1 }],
    ]);
    const after = placeItems(before, places);
    expect(Object.fromEntries(after.positions)).toEqual({ a: { x: 5, y: 6 }, new: before.positions.get('new') });
    expect(after.document).toBe(before.document);
    expect(after.isDirty).toBe(false);
    expect(after.zoomToFitNonce).toBe(before.zoomToFitNonce + 1);
  });
});

describe('update fields', () => {
  const start = () =>
    editor(playlist('a', [video('a', { volume: 40, next: 'b', on_end_send: 9 }), video('b'), video('a', { file: 'videos/dup' })]));

  it('replaces given fields and removes those marked absent, in every item with the id', () => {
    const state = updateFields(start(), 'a', { volume: 70, next: undefined, on_start_send: 0 });
    const [first, b, second] = state.document.playlist;
    expect(first).toEqual(video('a', { volume: 70, on_end_send: 9, on_start_send: 0 }));
    expect('next' in first!).toBe(false);
    expect(second).toEqual(video('a', { file: 'videos/dup', volume: 70, on_start_send: 0 }));
    expect(b).toEqual(video('b'));
  });

  it('leaves other items as the same objects', () => {
    const before = start();
    expect(updateFields(before, 'a', { volume: 1 }).document.playlist[1]).toBe(before.document.playlist[1]);
  });

  it('stores whole trigger lists and a relinked file', () => {
    const serial = jumps([5, 'b'], [5, '']);
    const state = updateFields(start(), 'b', { serial_triggers: serial, file: 'videos/intro.mp4' });
    expect(state.document.playlist[1]).toEqual(video('b', { file: 'videos/intro.mp4', serial_triggers: serial }));
  });

  it('never removes a required field nor changes the id', () => {
    const changes = { file: undefined, serial_triggers: undefined, id: 'hijacked' } as never;
    expect(updateFields(start(), 'b', changes).document.playlist[1]).toEqual(video('b'));
  });

  it('marks the document unsaved even when nothing differs', () => {
    const before = start();
    const after = updateFields(before, 'a', { volume: 40 });
    expect(after.isDirty).toBe(true);
    expect(after.document.playlist[0]).toEqual(before.document.playlist[0]);
  });
});

describe('delete item', () => {
  const doc = playlist('b', [
    video('a', { next: 'b', serial_triggers: jumps([1, 'b'], [2, 'c'], [3, 'b.mp4'], [4, 'b']) }),
    video('b', { next: 'a' }),
    video('c', { next: 'b.mp4' }),
    video('b', { file: 'videos/dup' }),
  ]);

  it('removes every item with the id and clears play_start, next and jump_to where they name it exactly', () => {
    const before = editor(doc, { selectedId: 'b' });
    const after = deleteItem(before, 'b');
    expect(after.document.play_start).toBe('');
    expect(after.document.playlist).toEqual([
      video('a', { serial_triggers: jumps([1, ''], [2, 'c'], [3, 'b.mp4'], [4, '']) }),
      video('c', { next: 'b.mp4' }),
    ]);
    expect('next' in after.document.playlist[0]!).toBe(false);
    expect(after.document.playlist[1]).toBe(before.document.playlist[2]);
    expect(after.positions.has('b')).toBe(false);
    expect(before.positions.has('b')).toBe(true);
    expect(after.selectedId).toBeNull();
    expect(after.isDirty).toBe(true);
  });

  it('leaves no trigger retargeted to another item placed from the same file', () => {
    const placedTwice = playlist('c', [
      video('intro.mp4', { file: 'videos/intro.mp4' }),
      video('intro.mp4(2)', { file: 'videos/intro.mp4' }),
      video('c', { serial_triggers: jumps([1, 'intro.mp4']) }),
    ]);
    const after = deleteItem(editor(placedTwice), 'intro.mp4');
    expect(after.document.playlist[1]!.serial_triggers).toEqual(jumps([1, '']));
  });

  it.each([
    ['keeps a play_start naming another item', 'a', 'c', 'a', null],
    ['keeps a play_start naming the item only by its file base name', 'b.mp4', 'b', 'b.mp4', 'c'],
    ['keeps the selection of another item', 'a', 'a', '', 'c'],
  ])('%s', (_, playStart, deleted, expectedStart, expectedSelection) => {
    const after = deleteItem(editor({ ...doc, play_start: playStart }, { selectedId: 'c' }), deleted);
    expect(after.document.play_start).toBe(expectedStart);
    expect(after.selectedId).toBe(expectedSelection);
  });
});

const keyedItems = (state: EditorState) => state.document.playlist.map((item, at) => ({ key: state.itemKeys[at]!, item }));

describe('item keys', () => {
  it('tell apart items sharing an id, follow each item through every edit and are never reused', () => {
    let state = editor(playlist('a', [video('a'), video('b'), video('a')]));
    const [a1, b, a2] = state.itemKeys;
    expect(new Set(state.itemKeys).size).toBe(3);

    state = updateFields(setPlayStart(moveItem(select(state, 'a'), 'a', { x: 3, y: 4 }), 'b'), 'a', { volume: 7 });
    expect(state.itemKeys).toEqual([a1, b, a2]);
    expect(keyedItems(state).map(({ key, item }) => [key, item.id, item.volume])).toEqual([
      [a1, 'a', 7],
      [b, 'b', undefined],
      [a2, 'a', 7],
    ]);

    state = dropVideo(deleteItem(state, 'a'));
    const [, added] = state.itemKeys;
    expect(state.itemKeys).toEqual([b, added]);
    expect([a1, b, a2]).not.toContain(added);
    expect(keyedItems(state).map(({ key, item }) => [key, item.id])).toEqual([
      [b, 'b'],
      [added, 'intro.mp4'],
    ]);
    // The keys live beside the document, so nothing of them can travel with a save.
    expect(JSON.stringify(playlistForSave(state.document))).not.toMatch(/item-\d/);
  });
});

describe('set play_start, select, focus, zoom to fit', () => {
  const base = () => editor(playlist('', [video('a'), video('b')]));

  it('set play_start stores the id', () => {
    expect(setPlayStart(base(), 'b').document.play_start).toBe('b');
  });

  it('select sets or clears the selection', () => {
    expect(select(base(), 'a').selectedId).toBe('a');
    expect(select(select(base(), 'a'), null).selectedId).toBeNull();
  });

  it('focus selects the item and makes a new request every time, even within one millisecond', () => {
    const first = focusItem(base(), 'a', 1000);
    expect(first.selectedId).toBe('a');
    expect(first.focusRequest).toEqual({ id: 'a', nonce: 1000 });
    const again = focusItem(first, 'a', 1000);
    const clockBack = focusItem(again, 'b', 400);
    const later = focusItem(clockBack, 'b', 5000);
    expect([again, clockBack, later].map((s) => s.focusRequest?.nonce)).toEqual([1001, 1002, 5000]);
  });

  it('focusing by file walks through the items placed from it, going round, and ignores an unused file', () => {
    const doc = playlist('', [
      video('a', { file: 'videos/x.mp4' }),
      video('b', { file: 'videos/y.mp4' }),
      video('c', { file: 'videos/x.mp4' }),
      // Shares an id with the first: one stop, as both are selected together.
      video('a', { file: 'videos/x.mp4' }),
    ]);
    const steps: [string, string | null, string | null][] = [
      ['videos/x.mp4', null, 'a'],
      ['videos/x.mp4', 'a', 'c'],
      ['videos/x.mp4', 'c', 'a'],
      ['videos/x.mp4', 'b', 'a'],
      ['videos/y.mp4', 'b', 'b'],
    ];
    for (const [file, selected, focused] of steps) {
      const next = focusItemWithFile(editor(doc, { selectedId: selected }), file, 7);
      expect([next.selectedId, next.focusRequest?.id], `${file} from ${selected}`).toEqual([focused, focused]);
    }
    const before = editor(doc, { selectedId: 'b' });
    expect(focusItemWithFile(before, 'videos/unused.mp4', 7)).toBe(before);
  });

  it('zoom to fit raises its counter by one', () => {
    expect(zoomToFit(zoomToFit(base())).zoomToFitNonce).toBe(2);
  });
});

describe('unsaved flag', () => {
  const clean = () => editor(playlist('a', [video('a'), image('b.png')]));
  it.each<[string, (s: EditorState) => EditorState, boolean]>([
    ['create item', (s) => dropVideo(s), true],
    ['update fields', (s) => updateFields(s, 'a', { volume: 5 }), true],
    ['set play_start', (s) => setPlayStart(s, 'a'), true],
    ['delete item', (s) => deleteItem(s, 'b.png'), true],
    ['move item', (s) => moveItem(s, 'a', { x: 3, y: 3 }), false],
    ['select', (s) => select(s, 'a'), false],
    ['focus item', (s) => focusItem(s, 'a', 1), false],
    ['focus item by file', (s) => focusItemWithFile(s, 'videos/a', 1), false],
    ['zoom to fit', zoomToFit, false],
  ])('%s marks unsaved: %s', (_, operation, dirty) => {
    expect(operation(clean()).isDirty).toBe(dirty);
  });
});

describe('save outcome', () => {
  it('a successful save clears the flag and the errors and shows the toast', () => {
    const edited = saveFailed(setPlayStart(editor(playlist('', [video('a')])), 'a'), ['x']);
    const saved = saveSucceeded(edited, edited.document, 1234);
    expect(saved).toMatchObject({ isDirty: false, saveErrors: null, toastAt: 1234 });
  });

  it('an edit made while the save was under way stays unsaved', () => {
    const edited = setPlayStart(editor(playlist('', [video('a')])), 'a');
    const sent = edited.document;
    const editedMeanwhile = updateFields(edited, 'a', { volume: 3 });
    expect(saveSucceeded(editedMeanwhile, sent, 1).isDirty).toBe(true);
    // Moving a node is not an edit of the file.
    expect(saveSucceeded(moveItem(edited, 'a', { x: 1, y: 1 }), sent, 1).isDirty).toBe(false);
  });

  it('a refused save keeps the flag and shows the errors until dismissed', () => {
    const edited = setPlayStart(editor(playlist('', [video('a')])), 'a');
    const refused = saveFailed(edited, ['one', 'two']);
    expect(refused).toMatchObject({ isDirty: true, saveErrors: ['one', 'two'] });
    expect(dismissSaveErrors(refused).saveErrors).toBeNull();
  });

  it('hiding the toast of an earlier save leaves a later one up', () => {
    const first = saveSucceeded(editor(playlist('', [])), editor(playlist('', [])).document, 100);
    const second = { ...first, toastAt: 2000 };
    expect(hideToast(second, 100).toastAt).toBe(2000);
    expect(hideToast(second, 2000).toastAt).toBeNull();
  });
});
