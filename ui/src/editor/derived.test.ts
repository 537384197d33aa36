import { describe, expect, it } from 'vitest';
import { playlist, scanOf, video } from '../playlist/testing';
import { selectedIsStart, selectedItem } from './derived';
import { select } from './operations';
import { createEditorState } from './state';

const scan = scanOf(['videos/a'], ['images/b.png']);

describe('the selection', () => {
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
});
