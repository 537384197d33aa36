import { describe, expect, it } from 'vitest';

import { deleteItem } from '../editor/operations';
import { createEditorState } from '../editor/state';
import type { EditorState } from '../editor/state';
import type { MessageBoxRequest } from '../host';
import { playlist, video } from '../playlist/testing';
import { deleteAfterConfirming, relinkItem } from './inspectorFlows';

function harness(pick: () => Promise<string | null>, answer = 'Ok') {
  let state: EditorState = createEditorState({
    scan: { videos: [], images: [] },
    playlist: playlist('a.mp4', [video('a.mp4'), video('b.mp4')]),
  });
  const boxes: MessageBoxRequest[] = [];
  const picks: [string, string][] = [];
  const context = {
    playRoot: '/plays/lobby',
    current: () => state,
    update: (change: (s: EditorState) => EditorState) => void (state = change(state)),
    pickRelinkFile: (root: string, subfolder: string) => {
      picks.push([root, subfolder]);
      return pick();
    },
    messageBox: async (request: MessageBoxRequest) => {
      boxes.push(request);
      return answer;
    },
  };
  return { context, boxes, picks, state: () => state, set: (next: EditorState) => void (state = next) };
}

describe('relinking', () => {
  it('stores the chosen file and marks the document unsaved', async () => {
    const h = harness(async () => 'videos/new.mp4');
    await relinkItem(h.context, 'a.mp4', 'videos');
    expect(h.picks).toEqual([['/plays/lobby', 'videos']]);
    expect(h.state().document.playlist[0]!.file).toBe('videos/new.mp4');
    expect(h.state().isDirty).toBe(true);
    expect(h.boxes).toEqual([]);
  });

  it('changes nothing when the author cancels', async () => {
    const h = harness(async () => null);
    const before = h.state();
    await relinkItem(h.context, 'a.mp4', 'videos');
    expect(h.state()).toBe(before);
  });

  it('shows the refusal in a "Locate file" error box and leaves the item as it was', async () => {
    const h = harness(() => Promise.reject('Selected file must be directly inside videos/'));
    const before = h.state();
    await relinkItem(h.context, 'a.mp4', 'videos');
    expect(h.boxes).toEqual([{ title: 'Locate file', text: 'Selected file must be directly inside videos/', kind: 'error' }]);
    expect(h.state()).toBe(before);
  });

  it('drops the answer for an item deleted while the picker was open', async () => {
    let answer!: (path: string) => void;
    const h = harness(() => new Promise((resolve) => (answer = resolve)));
    const relinking = relinkItem(h.context, 'a.mp4', 'videos');
    const afterDelete = deleteItem(h.state(), 'a.mp4');
    h.set(afterDelete);
    answer('videos/new.mp4');
    await relinking;
    expect(h.state()).toBe(afterDelete);
  });
});

describe('deleting', () => {
  it.each([
    ['Ok', ['b.mp4']],
    ['Cancel', ['a.mp4', 'b.mp4']],
  ])('asks before deleting; "%s" leaves %j', async (answer, ids) => {
    const h = harness(async () => null, answer);
    await deleteAfterConfirming(h.context, 'a.mp4');
    expect(h.boxes).toEqual([{ text: 'Delete "\u2068a.mp4\u2069"? This can\'t be undone.', buttons: 'OkCancel' }]);
    expect(h.state().document.playlist.map((item) => item.id)).toEqual(ids);
    expect(h.state().isDirty).toBe(answer === 'Ok');
  });
});
