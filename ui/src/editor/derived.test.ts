import { describe, expect, it } from 'vitest';
import { image, playlist, scanOf, video } from '../playlist/testing';
import { editorIssues, placedFiles, selectedIsStart, selectedItem } from './derived';
import { deleteItem, moveItem, select, setPlayStart, updateFields } from './operations';
import { createEditorState } from './state';

const scan = scanOf(['videos/a'], ['images/b.png']);

describe('derived values', () => {
  it('issues follow every edit of the document', () => {
    let state = createEditorState({ scan, playlist: playlist('', [video('a'), image('b.png')]) });
    expect(editorIssues(state).map((i) => i.message)).toEqual(['play_start is not set — mark one item as the start item.']);
    state = setPlayStart(state, 'a');
    expect(editorIssues(state)).toEqual([]);
    state = updateFields(state, 'a', { file: 'videos/gone' });
    expect(editorIssues(state)).toEqual([
      { severity: 'blocking', message: 'Item "a": file "videos/gone" doesn\'t exist.', itemId: 'a' },
    ]);
    state = deleteItem(state, 'a');
    expect(editorIssues(state).map((i) => i.message)).toEqual(['play_start is not set — mark one item as the start item.']);
  });

  // play_start names the item "first" by its file's base name, so a relink alone decides it.
  it.each([
    ['away from the start name', 'videos/intro.mp4', 'videos/a', ['play_start "intro.mp4" doesn\'t match any item.']],
    ['onto the start name', 'videos/a', 'videos/intro.mp4', []],
  ])('a relink %s settles the start item afresh', (_, from, to, expected) => {
    const scan = scanOf(['videos/intro.mp4', 'videos/a', 'videos/b']);
    let state = createEditorState({ scan, playlist: playlist('intro.mp4', [video('first', { file: from }), video('b')]) });
    editorIssues(state);
    state = updateFields(state, 'first', { file: to });
    expect(editorIssues(state).map((issue) => issue.message)).toEqual(expected);
  });

  it('issues are computed once per document, not per state', () => {
    const state = createEditorState({ scan, playlist: playlist('a', [video('a')]) });
    const moved = select(moveItem(state, 'a', { x: 1, y: 1 }), 'a');
    expect(editorIssues(moved)).toBe(editorIssues(state));
    expect(editorIssues({ ...state, scan: { videos: [], images: [] } })).toHaveLength(1);
  });

  it('the selected item is the first item carrying the selected id', () => {
    const first = video('a', { volume: 1 });
    const state = createEditorState({ scan, playlist: playlist('a', [video('x'), first, video('a')]) });
    expect(selectedItem(state)).toBeUndefined();
    expect(selectedItem(select(state, 'a'))).toBe(first);
    expect(selectedItem(select(state, 'gone'))).toBeUndefined();
  });

  it.each([
    ['the id equals play_start', 'a', 'a', true],
    ['play_start names it only by its file', 'a.mp4', 'a', false],
    ['nothing is selected', '', null, false],
  ])('the selection is the start item when %s', (_, playStart, selected, expected) => {
    const state = createEditorState({ scan, playlist: playlist(playStart, [video('a', { file: 'videos/a.mp4' })]) });
    expect(selectedIsStart(select(state, selected))).toBe(expected);
  });

  it('placed files are the files of all items, duplicates and unknown ones included', () => {
    const state = createEditorState({
      scan,
      playlist: playlist('', [video('a'), video('a2', { file: 'videos/a' }), video('z', { file: '/abs/z.mp4' })]),
    });
    expect(placedFiles(state)).toEqual(new Set(['videos/a', '/abs/z.mp4']));
  });
});
