import { describe, expect, it } from 'vitest';

import { playlist, scanOf, video } from '../playlist/testing';
import { showOverviewForPartView, toggleOverview } from './operations';
import { createEditorState } from './state';
import { NOTHING_REMEMBERED } from './viewMemory';

const open = { scan: scanOf(['videos/a']), playlist: playlist('a', [video('a')]) };

describe('the overview when the opening view shows only part of the playlist', () => {
  it.each([
    ['nothing remembered: shown', NOTHING_REMEMBERED, false, true],
    ['remembered hidden: stays hidden', { positions: [], showOverview: false }, false, false],
    ['remembered shown: stays shown', { positions: [], showOverview: true }, false, true],
    ['hidden by the author since opening: stays hidden', NOTHING_REMEMBERED, true, false],
  ])('%s', (_, remembered, toggledTwice, shown) => {
    let state = createEditorState(open, remembered);
    if (toggledTwice) state = toggleOverview(toggleOverview(state));
    const after = showOverviewForPartView(state);
    expect(after.showOverview).toBe(shown);
    expect(after.isDirty).toBe(false);
  });
});
