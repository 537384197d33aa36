import { describe, expect, it, vi } from 'vitest';

import type { MessageBoxRequest } from '../host';
import { jumps, playlist, scanOf, video } from '../playlist/testing';
import type { PlaylistFile } from '../playlist/types';
import { updateFields } from './operations';
import { AUTHORED_WITH, CHANGED_ON_DISK_BOX, UNSAVED_CHANGES_BOX, createSaveFlow } from './saveFlow';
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
  return { flow: createSaveFlow(context), boxes, sent, timers, state: () => state, edit: (change: (s: EditorState) => EditorState) => (state = change(state)) };
}

describe('save', () => {
  it.each([
    [0, null],
    [1, '1 warning — save anyway?'],
    [3, '3 warnings — save anyway?'],
  ])('with %i warnings asks %s', async (repeats, prompt) => {
    const h = harness(withWarnings(repeats), ['Ok']);
    expect(await h.flow.save()).toBe(true);
    expect(h.boxes.map((box) => box.text)).toEqual(prompt === null ? [] : [prompt]);
    if (prompt !== null) expect(h.boxes[0]?.buttons).toBe('OkCancel');
    expect(h.sent).toHaveLength(1);
  });

  it('writes nothing when the warnings confirmation is cancelled', async () => {
    const h = harness(withWarnings(1), ['Cancel']);
    expect(await h.flow.save()).toBe(false);
    expect(h.sent).toEqual([]);
    expect(h.state().isDirty).toBe(true);
  });

  it('sends the items in traversal order and keeps the editor order', async () => {
    const doc = playlist('b.mp4', [video('a.mp4'), video('c.mp4'), video('b.mp4', { next: 'a.mp4' })]);
    const h = harness(doc);
    await h.flow.save();
    const args = h.sent[0] as { playRoot: string; playlist: PlaylistFile; authoredWith: string };
    expect(args.playRoot).toBe('/plays/lobby');
    expect(args.authoredWith).toBe(AUTHORED_WITH);
    expect(args.playlist.playlist.map((item) => item.id)).toEqual(['b.mp4', 'a.mp4', 'c.mp4']);
    expect(h.state().document.playlist.map((item) => item.id)).toEqual(['a.mp4', 'c.mp4', 'b.mp4']);
  });

  it('on success clears the unsaved mark and shows the toast until its time is up', async () => {
    const h = harness(playlist('a.mp4', [video('a.mp4')]));
    expect(await h.flow.save()).toBe(true);
    expect(h.state().isDirty).toBe(false);
    expect(h.state().toastAt).toBe(1000);
    expect(h.timers).toHaveLength(1);
    h.timers[0]?.();
    expect(h.state().toastAt).toBeNull();
  });

  it('keeps an edit made while the save was under way marked unsaved', async () => {
    let finish!: () => void;
    const h = harness(playlist('a.mp4', [video('a.mp4')]), [], () => new Promise<void>((resolve) => (finish = resolve)));
    const saving = h.flow.save();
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
    expect(await h.flow.save()).toBe(false);
    expect(h.state().saveErrors).toEqual(shown);
    expect(h.state().isDirty).toBe(true);
  });
});

describe('a playlist.brv changed by another program', () => {
  const changed = (stamp: string) => ({ kind: 'changed_on_disk', message: 'changed', version_stamp: stamp });

  it('is asked about; Overwrite writes over exactly what was reported, and the editor holds the new version', async () => {
    const answers = [() => Promise.reject(changed('theirs')), () => Promise.reject(changed('newer')), async () => 'mine'];
    const h = harness(playlist('a.mp4', [video('a.mp4')]), ['Overwrite', 'Overwrite'], () => answers.shift()!());
    expect(await h.flow.save()).toBe(true);
    expect(h.boxes).toEqual([CHANGED_ON_DISK_BOX, CHANGED_ON_DISK_BOX]);
    expect((h.sent as SaveArgs[]).map((args) => args.versionStamp)).toEqual(['loaded', 'theirs', 'newer']);
    expect(h.state().versionStamp).toBe('mine');
    expect(h.state().isDirty).toBe(false);
    expect(h.state().saveErrors).toBeNull();
  });

  it.each(['Keep editing', 'Ok', 'Cancel'])('%s keeps editing: nothing written, no error overlay, the old version kept for the next save', async (answer) => {
    const h = harness(playlist('a.mp4', [video('a.mp4')]), [answer], () => Promise.reject(changed('theirs')));
    expect(await h.flow.save()).toBe(false);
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
    expect(await h.flow.guardUnsavedChanges()).toBe(true);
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
    expect(await h.flow.guardUnsavedChanges()).toBe(leaves);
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
    await h.flow.guardUnsavedChanges();
    expect(busyWhileSaving).toBe(true);
    expect(h.state().busy).toBe(false);
  });
});

describe('one save at a time', () => {
  // A host that, like the real one, refuses a save whose version stamp is not the one on
  // disk, and gives every write a new stamp. A write finishes only after the page has had
  // its turn, so a second save asked for at once overlaps the first.
  function stampingHarness(answers: string[] = []) {
    let onDisk = 0;
    const h = harness(playlist('a.mp4', [video('a.mp4')]), answers, async () => {
      const { versionStamp } = h.sent.at(-1) as SaveArgs;
      await new Promise((resolve) => setTimeout(resolve, 0));
      if (versionStamp !== `v${onDisk}`) throw { kind: 'changed_on_disk', message: 'changed', version_stamp: `v${onDisk}` };
      onDisk += 1;
      return `v${onDisk}`;
    });
    h.edit((s) => ({ ...s, versionStamp: 'v0' }));
    return { ...h, written: () => onDisk };
  }

  it.each([
    ['Save twice', [], (h: ReturnType<typeof stampingHarness>) => h.flow.save()],
    ['Save, then the close guard’s OK', ['OK'], (h: ReturnType<typeof stampingHarness>) => h.flow.guardUnsavedChanges()],
  ])('%s quickly: the second waits for the first, finds nothing left to save and is done', async (_, answers, second) => {
    const h = stampingHarness(answers);
    expect(await Promise.all([h.flow.save(), second(h)])).toEqual([true, true]);
    expect(h.written()).toBe(1);
    expect(h.boxes.filter((box) => box !== UNSAVED_CHANGES_BOX)).toEqual([]);
    expect(h.state()).toMatchObject({ isDirty: false, versionStamp: 'v1', saving: false, busy: false });
  });

  it('an edit made while the first is under way is written by the second, with the stamp the first received', async () => {
    const h = stampingHarness();
    const first = h.flow.save();
    expect(h.sent).toHaveLength(1);
    h.edit((s) => updateFields(s, 'a.mp4', { volume: 50 }));
    expect(await Promise.all([first, h.flow.save(), h.flow.save()])).toEqual([true, true, true]);
    expect((h.sent as SaveArgs[]).map((args) => args.versionStamp)).toEqual(['v0', 'v1']);
    expect((h.sent as SaveArgs[])[1]!.playlist.playlist[0]).toMatchObject({ volume: 50 });
    expect(h.boxes).toEqual([]);
    expect(h.state()).toMatchObject({ isDirty: false, versionStamp: 'v2' });
  });

  it('a save that waited behind a refused one tries again itself', async () => {
    const h = harness(playlist('a.mp4', [video('a.mp4')]), [], () => Promise.reject(['refused']));
    const results = await Promise.all([h.flow.save(), h.flow.save()]);
    expect(results).toEqual([false, false]);
    expect(h.sent).toHaveLength(2);
  });

  it.each([
    ['written', ['Ok'], async () => null, true],
    ['cancelled at the warnings question', ['Cancel'], async () => null, false],
    ['refused', ['Ok'], () => Promise.reject(['refused']), false],
  ])('is marked as running from its warnings question until it is %s', async (_, answers, result, written) => {
    const marks: boolean[] = [];
    const h = harness(withWarnings(1), answers, () => {
      marks.push(h.state().saving);
      return result();
    });
    expect(h.state().saving).toBe(false);
    const saving = h.flow.save();
    marks.push(h.state().saving);
    expect(await saving).toBe(written);
    expect(marks.every(Boolean)).toBe(true);
    expect(h.state().saving).toBe(false);
  });
});
