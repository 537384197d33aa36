import { describe, expect, it } from 'vitest';

import { applyScan } from '../editor/diskFollow';
import { createEditorModel } from '../editor/model';
import { deleteItem } from '../editor/operations';
import { createEditorState } from '../editor/state';
import type { EditorState } from '../editor/state';
import type { MessageBoxRequest } from '../host';
import { playlist, scanOf, video } from '../playlist/testing';
import { createEditorStore } from '../editor/store';
import { deleteAfterConfirming, relinkItem } from './inspectorFlows';

function harness(pick: () => Promise<string | null>, answer = 'Ok', onDisk = scanOf([])) {
  let state: EditorState = createEditorState({
    scan: scanOf([]),
    playlist: playlist('a.mp4', [video('a.mp4'), video('b.mp4')]),
  });
  const boxes: MessageBoxRequest[] = [];
  const picks: [string, string][] = [];
  const rescans: EditorState[] = [];
  const context = {
    playRoot: '/plays/lobby',
    current: () => state,
    update: (change: (s: EditorState) => EditorState) => void (state = change(state)),
    pickRelinkFile: (root: string, subfolder: string) => {
      picks.push([root, subfolder]);
      return pick();
    },
    rescan: async () => {
      rescans.push(state);
      state = applyScan(state, onDisk);
    },
    messageBox: async (request: MessageBoxRequest) => {
      boxes.push(request);
      return answer;
    },
  };
  return { context, boxes, picks, rescans, state: () => state, set: (next: EditorState) => void (state = next) };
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

  it('scans the play-root again before taking a file the scan did not list, so the live check knows it', async () => {
    const h = harness(async () => 'videos/renamed.mp4', 'Ok', scanOf(['videos/renamed.mp4']));
    await relinkItem(h.context, 'a.mp4', 'videos');
    expect(h.rescans.map((state) => state.document.playlist[0]!.file)).toEqual(['videos/a.mp4']);
    const store = createEditorStore(h.state());
    const issues = createEditorModel(store).issues(store.get()).map((issue) => issue.message);
    expect(issues).not.toContain('Item "a.mp4": file "videos/renamed.mp4" doesn\'t exist.');
    expect(issues).toContain('Item "b.mp4": file "videos/b.mp4" doesn\'t exist.');
  });

  it('takes a file the scan lists without scanning again', async () => {
    const h = harness(async () => 'videos/b.mp4');
    h.set(applyScan(h.state(), scanOf(['videos/b.mp4'])));
    await relinkItem(h.context, 'a.mp4', 'videos');
    expect(h.rescans).toEqual([]);
    expect(h.state().document.playlist[0]!.file).toBe('videos/b.mp4');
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
