import { describe, expect, it } from 'vitest';

import { selectMany } from '../editor/groupOperations';
import { createEditorState } from '../editor/state';
import { playlist, scanOf, video } from '../playlist/testing';
import { editorActions } from './editorActions';
import type { ActionRuns } from './editorActions';

const actions = editorActions(new Proxy({}, { get: () => () => {} }) as ActionRuns);

describe('Select all', () => {
  // While two items share an id, the selection holds fewer ids than there are items.
  it.each([
    ['nothing', [], true],
    ['all ids but one', ['b', 'c'], true],
    ['every id', ['a', 'b', 'c'], false],
  ])('with two items sharing an id and %s selected: offered %s', (_, ids, offered) => {
    const state = createEditorState({ scan: scanOf([]), playlist: playlist('a', [video('a'), video('b'), video('b'), video('c')]) });
    expect(actions.selectAll.enabled!(selectMany(state, ids))).toBe(offered);
  });
});
