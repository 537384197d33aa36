import { describe, expect, it, vi } from 'vitest';

import type { MessageBoxRequest } from '../host';
import { jumps, playlist, scanOf, video } from '../playlist/testing';
import type { PlaylistFile } from '../playlist/types';
import { updateFields } from './operations';
import { AUTHORED_WITH, CHANGED_ON_DISK_BOX, UNSAVED_CHANGES_BOX, guardUnsavedChanges, save } from './saveFlow';
import type { FlowContext, SaveArgs } from './saveFlow';
import { createEditorState } from './state';
import type { EditorState } from './state';

// An item whose serial triggers repeat `repeats` receive bytes: one warning each.
function withWarnings(repeats: number): PlaylistFile {
  const triggers = Array.from({ length: repeats }, (_, i) => jumps([i, 'a.mp4'], [i, 'a.mp4'])).flat();
  return playlist('a.mp4', [video('a.mp4', { serial_triggers: triggers })]);
}

function harness(document: PlaylistFile, answers: string[] = [], saveResult: () => Promise<string | null | void> = async () => null) {
  let state: EditorState = {
    ...createEditorState({ scan: scanOf(['videos/a.mp4']), playlist: document, versionStamp: 'loaded' }),
    isDirty: true,
  };
  const boxes: MessageBoxRequest[] = [];
  const sent: unknown[] = [];
  const timers: (() => void)[] = [];
  const context: FlowContext = {
    playRoot: '/plays/lobby',
    current: () => state,
    update: (change) => {
      state = change(state);
    },
    messageBox: async (request) => {
      boxes.push(request);
      return answers.shift() ?? 'Cancel';
    },
    savePlaylist: async (args) => {
      sent.push(args);
      return (await saveResult()) ?? null;
    },
    now: () => 1000,
    later: (run) => void timers.push(run),
  };
  return { context, boxes, sent, timers, state: () => state, edit: (change: (s: EditorState) => EditorState) => (state = change(state)) };
}

describe('save', () => {
  it.each([
    [0, null],
    [1, '1 warning — save anyway?'],
    [3, '3 warnings — save anyway?'],
  ])('with %i warnings asks %s', async (repeats, prompt) => {
    const h = harness(withWarnings(repeats), ['Ok']);
    expect(await save(h.context)).toBe(true);
    expect(h.boxes.map((box) => box.text)).toEqual(prompt === null ? [] : [prompt]);
    if (prompt !== null) expect(h.boxes[0]?.buttons).toBe('OkCancel');
    expect(h.sent).toHaveLength(1);
  });

  it('writes nothing when the warnings confirmation is cancelled', async () => {
    const h = harness(withWarnings(1), ['Cancel']);
    expect(await save(h.context)).toBe(false);
    expect(h.sent).toEqual([]);
    expect(h.state().isDirty).toBe(true);
  });

  it('sends the items in traversal order and keeps the editor order', async () => {
    const doc = playlist('b.mp4', [video('a.mp4'), video('c.mp4'), video('b.mp4', { next: 'a.mp4' })]);
    const h = harness(doc);
    await save(h.context);
    const args = h.sent[0] as { playRoot: string; playlist: PlaylistFile; authoredWith: string };
    expect(args.playRoot).toBe('/plays/lobby');
    expect(args.authoredWith).toBe(AUTHORED_WITH);
    expect(args.playlist.playlist.map((item) => item.id)).toEqual(['b.mp4', 'a.mp4', 'c.mp4']);
    expect(h.state().document.playlist.map((item) => item.id)).toEqual(['a.mp4', 'c.mp4', 'b.mp4']);
  });

  it('on success clears the unsaved mark and shows the toast until its time is up', async () => {
    const h = harness(playlist('a.mp4', [video('a.mp4')]));
    expect(await save(h.context)).toBe(true);
    expect(h.state().isDirty).toBe(false);
    expect(h.state().toastAt).toBe(1000);
    expect(h.timers).toHaveLength(1);
    h.timers[0]?.();
    expect(h.state().toastAt).toBeNull();
  });

  it('keeps an edit made while the save was under way marked unsaved', async () => {
    let finish!: () => void;
    const h = harness(playlist('a.mp4', [video('a.mp4')]), [], () => new Promise<void>((resolve) => (finish = resolve)));
    const saving = save(h.context);
    await vi.waitFor(() => expect(h.sent).toHaveLength(1));
    h.edit((s) => updateFields(s, 'a.mp4', { volume: 50 }));
    finish();
    expect(await saving).toBe(true);
    expect(h.state().isDirty).toBe(true);
    expect(h.state().toastAt).toBe(1000);
  });

  it.each([
    ['a list of problems', ['first', 'second'], ['first', 'second']],
    ['a single text', 'Permission denied (os error 13)', ['Permission denied (os error 13)']],
  ])('on a refusal with %s shows them and stays unsaved', async (_, error, shown) => {
    const h = harness(playlist('a.mp4', [video('a.mp4')]), [], () => Promise.reject(error));
    expect(await save(h.context)).toBe(false);
    expect(h.state().saveErrors).toEqual(shown);
    expect(h.state().isDirty).toBe(true);
  });
});

describe('a playlist.brv changed by another program', () => {
  const changed = (stamp: string) => ({ kind: 'changed_on_disk', message: 'changed', version_stamp: stamp });

  it('is asked about; OK overwrites exactly what was reported, and the editor holds the new version', async () => {
    const answers = [() => Promise.reject(changed('theirs')), () => Promise.reject(changed('newer')), async () => 'mine'];
    const h = harness(playlist('a.mp4', [video('a.mp4')]), ['Ok', 'Ok'], () => answers.shift()!());
    expect(await save(h.context)).toBe(true);
    expect(h.boxes).toEqual([CHANGED_ON_DISK_BOX, CHANGED_ON_DISK_BOX]);
    expect((h.sent as SaveArgs[]).map((args) => args.versionStamp)).toEqual(['loaded', 'theirs', 'newer']);
    expect(h.state().versionStamp).toBe('mine');
    expect(h.state().isDirty).toBe(false);
    expect(h.state().saveErrors).toBeNull();
  });

  it('Cancel keeps editing: nothing written, no error overlay, the old version kept for the next save', async () => {
    const h = harness(playlist('a.mp4', [video('a.mp4')]), ['Cancel'], () => Promise.reject(changed('theirs')));
    expect(await save(h.context)).toBe(false);
    expect(h.sent).toHaveLength(1);
    expect(h.state().saveErrors).toBeNull();
    expect(h.state().isDirty).toBe(true);
    expect(h.state().versionStamp).toBe('loaded');
  });
});

describe('unsaved-changes guard', () => {
  it('lets the author go at once without unsaved changes', async () => {
    const h = harness(playlist('a.mp4', [video('a.mp4')]));
    h.edit((s) => ({ ...s, isDirty: false }));
    expect(await guardUnsavedChanges(h.context)).toBe(true);
    expect(h.boxes).toEqual([]);
  });

  it.each([
    ['OK', async () => null, true, 1],
    ['OK', () => Promise.reject(['refused']), false, 1],
    ['No', async () => null, true, 0],
    ['Cancel', async () => null, false, 0],
    ['closed otherwise', async () => null, false, 0],
  ])('answering %s (row %#) decides whether the author leaves', async (answer, saveResult, leaves, saves) => {
    const h = harness(playlist('a.mp4', [video('a.mp4')]), [answer], saveResult);
    expect(await guardUnsavedChanges(h.context)).toBe(leaves);
    expect(h.boxes[0]).toEqual(UNSAVED_CHANGES_BOX);
    expect(h.sent).toHaveLength(saves);
  });

  it.each([
    ['succeeds', async () => null],
    ['is refused', () => Promise.reject(['refused'])],
  ])('holds edits off while the save it starts runs, and releases them when the save %s', async (_, result) => {
    let busyWhileSaving: boolean | undefined;
    const h = harness(playlist('a.mp4', [video('a.mp4')]), ['OK'], () => {
      busyWhileSaving = h.state().busy;
      return result();
    });
    expect(h.state().busy).toBe(false);
    await guardUnsavedChanges(h.context);
    expect(busyWhileSaving).toBe(true);
    expect(h.state().busy).toBe(false);
  });
});
