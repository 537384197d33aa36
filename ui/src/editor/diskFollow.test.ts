import { describe, expect, it, vi } from 'vitest';

import type { MessageBoxRequest } from '../host';
import type { PlayRootScan } from '../playlist/playRoot';
import { image, playlist, scanOf, video } from '../playlist/testing';
import type { PlaylistFile } from '../playlist/types';
import { applyScan, checkPlaylistOnDisk, reloadFromDisk, RELOAD_DISCARDS_TEXT } from './diskFollow';
import type { DiskFollowContext } from './diskFollow';
import { createEditorModel } from './model';
import { moveItem, saveSucceeded, setSaving, updateFields } from './operations';
import { createEditorState } from './state';
import type { EditorState } from './state';
import { createEditorStore } from './store';

const onOpen = scanOf(['videos/a.webm'], ['images/p.png']);
const doc = playlist('a', [video('a', { file: 'videos/a.webm' }), video('late', { file: 'videos/late.webm' }), image('p', { file: 'images/p.png' })]);

describe('a new scan flows into the editor', () => {
  it('updates the library, the live check and the placed files together, in one step', () => {
    const store = createEditorStore(createEditorState({ scan: onOpen, playlist: doc, versionStamp: 's1' }));
    const model = createEditorModel(store);
    const messages = () => model.issues(store.get()).map((issue) => issue.message);
    expect(messages()).toEqual(['Item "late": file "videos/late.webm" doesn\'t exist.']);
    const placed = model.placedFiles(store.get());
    const keyed = model.keyedItems(store.get());

    const copiedIn = scanOf(['videos/a.webm', 'videos/late.webm'], ['images/p.png']);
    store.update((state) => applyScan(state, copiedIn));
    expect(store.get().scan.videos.map((entry) => entry.relative_path)).toEqual(['videos/a.webm', 'videos/late.webm']);
    expect(store.get().change).toMatchObject({ scan: true, files: false, ids: false, everything: false });
    expect(messages()).toEqual([]);
    // The items did not change: what is worked out from them alone is handed back as it was.
    expect(model.placedFiles(store.get())).toBe(placed);
    expect(model.keyedItems(store.get())).toBe(keyed);

    // A rename takes the file away again.
    store.update((state) => applyScan(state, scanOf(['videos/a.webm', 'videos/renamed.webm'], ['images/p.png'])));
    expect(messages()).toEqual(['Item "late": file "videos/late.webm" doesn\'t exist.']);
  });

  it('leaves the very state when the scan lists what it already did', () => {
    const state = createEditorState({ scan: onOpen, playlist: doc });
    expect(applyScan(state, scanOf(['videos/a.webm'], ['images/p.png']))).toBe(state);
  });
});

function diskHarness(initial: EditorState, changedFor: (stamp: string, state: EditorState) => Promise<boolean>) {
  let state = initial;
  const asked: string[] = [];
  let bars = 0;
  const idle: (() => void)[] = [];
  const update = (step: (s: EditorState) => EditorState) => {
    state = step(state);
    if (!state.saving) idle.splice(0).forEach((wake) => wake());
  };
  const context: DiskFollowContext = {
    current: () => state,
    update,
    scan: async () => onOpen,
    playlistChanged: (stamp) => {
      asked.push(stamp);
      return changedFor(stamp, state);
    },
    saveDone: () => (state.saving ? new Promise<void>((wake) => idle.push(wake)) : Promise.resolve()),
    showChangedBar: () => void (bars += 1),
  };
  return { context, update, asked, bars: () => bars, state: () => state };
}

describe('playlist.brv changed on disk', () => {
  it.each([
    ['changed by another program', true, 1],
    ['still the version the editor holds', false, 0],
  ])('%s: shown %i time(s)', async (_, changed, bars) => {
    const h = diskHarness(createEditorState({ scan: onOpen, playlist: doc, versionStamp: 's1' }), async () => changed);
    await checkPlaylistOnDisk(h.context);
    expect(h.asked).toEqual(['s1']);
    expect(h.bars()).toBe(bars);
  });

  it('our own save raises no bar: a check that the save overtakes asks again with the stamp it brought', async () => {
    // The disk holds s2 once our save has written it.
    let answerFirst!: (changed: boolean) => void;
    const h = diskHarness(createEditorState({ scan: onOpen, playlist: doc, versionStamp: 's1' }), (stamp) =>
      stamp === 's1' ? new Promise((resolve) => (answerFirst = resolve)) : Promise.resolve(stamp !== 's2'),
    );
    const checking = checkPlaylistOnDisk(h.context);
    await vi.waitFor(() => expect(h.asked).toEqual(['s1']));
    h.update((state) => setSaving(state, true));
    answerFirst(true);
    await Promise.resolve();
    const sent = h.state().document;
    h.update((state) => setSaving(saveSucceeded(state, sent, 0, 's2'), false));
    await checking;
    expect(h.asked).toEqual(['s1', 's2']);
    expect(h.bars()).toBe(0);
  });

  it('a check made while a save runs waits for its answer first', async () => {
    const h = diskHarness(createEditorState({ scan: onOpen, playlist: doc, versionStamp: 's1' }), async (stamp) => stamp !== 's2');
    h.update((state) => setSaving(state, true));
    const checking = checkPlaylistOnDisk(h.context);
    await Promise.resolve();
    expect(h.asked).toEqual([]);
    const sent = h.state().document;
    h.update((state) => setSaving(saveSucceeded(state, sent, 0, 's2'), false));
    await checking;
    expect(h.asked).toEqual(['s2']);
    expect(h.bars()).toBe(0);
  });
});

describe('Reload', () => {
  const fromDisk: PlaylistFile = playlist('a', [video('a', { file: 'videos/a.webm' }), video('other', { file: 'videos/o.webm' })]);

  function reloadHarness(dirty: boolean, answer: string, load: () => Promise<{ playlist: PlaylistFile; versionStamp: string | null }>) {
    let state = moveItem(createEditorState({ scan: onOpen, playlist: doc, versionStamp: 's1' }), 'a', { x: 500, y: 40 });
    if (dirty) state = updateFields(state, 'late', { volume: 3 });
    const boxes: MessageBoxRequest[] = [];
    let hidden = 0;
    const context = {
      current: () => state,
      update: (step: (s: EditorState) => EditorState) => void (state = step(state)),
      scan: async (): Promise<PlayRootScan> => scanOf(['videos/a.webm', 'videos/o.webm']),
      load,
      messageBox: async (request: MessageBoxRequest) => {
        boxes.push(request);
        return answer;
      },
      hideChangedBar: () => void (hidden += 1),
    };
    return { context, boxes, hidden: () => hidden, state: () => state };
  }

  it.each([
    ['no unsaved changes: reloads without asking', false, 'Ok', [], true],
    ['unsaved changes, the author agrees', true, 'Reload', [RELOAD_DISCARDS_TEXT], true],
    ['unsaved changes, the author keeps editing', true, 'Keep editing', [RELOAD_DISCARDS_TEXT], false],
    ['unsaved changes, the box is closed', true, 'Cancel', [RELOAD_DISCARDS_TEXT], false],
  ])('%s', async (_, dirty, answer, asked, reloads) => {
    const h = reloadHarness(dirty, answer, async () => ({ playlist: fromDisk, versionStamp: 's9' }));
    const before = h.state();
    await reloadFromDisk(h.context);
    expect(h.boxes.map((box) => box.text)).toEqual(asked);
    if (!reloads) {
      expect(h.state()).toBe(before);
      expect(h.hidden()).toBe(0);
      return;
    }
    const after = h.state();
    expect(after.document).toBe(fromDisk);
    expect(after.versionStamp).toBe('s9');
    expect(after.isDirty).toBe(false);
    expect(after.scan.videos).toHaveLength(2);
    // A node that stays keeps its place; keys are new, never reused.
    expect(after.positions.get('a')).toEqual({ x: 500, y: 40 });
    expect(after.itemKeys.some((key) => before.itemKeys.includes(key))).toBe(false);
    expect(after.change.everything).toBe(true);
    expect(after.revision).toBe(before.revision + 1);
    expect(h.hidden()).toBe(1);
  });

  it('a playlist that cannot be read is shown, and the editor and the bar stay', async () => {
    const h = reloadHarness(false, 'Ok', () => Promise.reject('playlist.brv: bad JSON5 at 1:1'));
    const before = h.state();
    await reloadFromDisk(h.context);
    expect(h.boxes).toEqual([expect.objectContaining({ text: 'playlist.brv: bad JSON5 at 1:1', kind: 'error' })]);
    expect(h.state()).toBe(before);
    expect(h.hidden()).toBe(0);
  });
});
