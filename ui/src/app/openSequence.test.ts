import { describe, expect, it, vi } from 'vitest';

import type { PlayRootScan, PlayRootValidation } from '../playlist/playRoot';
import { INVALID_PLAY_ROOT_FALLBACK, openFromEditor, openFromStartScreen } from './openSequence';
import type { PlayRootCommands } from './openSequence';

const scan: PlayRootScan = { videos: [{ name: 'a.mp4', relative_path: 'videos/a.mp4' }], images: [] };
const valid: PlayRootValidation = { valid: true, error: null, video_count: 1, image_count: 1 };
const playlist = { items: [] } as never;
const loaded = { playlist, versionStamp: 'v1' };
const notAFile = { kind: 'not_a_file', message: 'playlist.brv in this play-root is a folder, not a file.' };

// Records every command in order; `fail` names the command that rejects.
function fakeCommands(
  options: { validation?: PlayRootValidation; fail?: keyof PlayRootCommands; failure?: unknown; load?: Promise<never>; viewMemory?: unknown } = {},
) {
  const calls: string[] = [];
  const step =
    <T,>(name: keyof PlayRootCommands, value: T) =>
    async (path?: string) => {
      calls.push(path === undefined ? name : `${name} ${path}`);
      if (options.fail === name) throw options.failure ?? 'refused';
      return value;
    };
  const commands: PlayRootCommands = {
    validate: step('validate', options.validation ?? valid),
    scan: step('scan', scan),
    remember: step('remember', undefined),
    grant: step('grant', undefined),
    load: options.load ? async (path) => (calls.push(`load ${path}`), options.load!) : step('load', loaded),
    recent: step('recent', ['/p']),
    viewMemory: step('viewMemory', options.viewMemory ?? null),
  };
  const target = { setPending: vi.fn(), setRecent: vi.fn() };
  return { calls, commands, target };
}

describe('opening from the start screen', () => {
  it('validates, scans, remembers and grants in order, then loads without being awaited', async () => {
    let resolveLoad!: (value: never) => void;
    const { calls, commands, target } = fakeCommands({ load: new Promise((resolve) => (resolveLoad = resolve)) });
    expect(await openFromStartScreen(commands, '/p', target)).toBeNull();
    expect(calls).toEqual(['validate /p', 'scan /p', 'remember /p', 'grant /p', 'load /p']);
    expect(target.setPending).not.toHaveBeenCalled();

    resolveLoad(loaded as never);
    await vi.waitFor(() => expect(target.setRecent).toHaveBeenCalledWith(['/p']));
    expect(target.setPending).toHaveBeenCalledWith({ path: '/p', scan, playlist, versionStamp: 'v1', viewMemory: null });
    expect(calls.slice(-2)).toEqual(['viewMemory /p', 'recent']);
  });

  it.each([
    ['the answer carries a message', 'Bad folder', 'Bad folder'],
    ['the answer carries none', null, INVALID_PLAY_ROOT_FALLBACK],
  ])('stops at an invalid folder with its text when %s', async (_, error, shown) => {
    const { calls, commands, target } = fakeCommands({
      validation: { valid: false, error, video_count: 0, image_count: 0 },
    });
    expect(await openFromStartScreen(commands, '/p', target)).toBe(shown);
    expect(calls).toEqual(['validate /p']);
  });

  it.each(['validate', 'scan', 'remember', 'grant'] as const)('ends quietly when %s fails', async (failing) => {
    const { calls, commands, target } = fakeCommands({ fail: failing });
    expect(await openFromStartScreen(commands, '/p', target)).toBeNull();
    expect(calls.at(-1)).toBe(`${failing} /p`);
    expect(calls).not.toContain('load /p');
  });

  it('hands the remembered layout over as it came, and none when reading it fails', async () => {
    const stored = { positions: [] };
    const remembered = fakeCommands({ viewMemory: stored });
    await openFromStartScreen(remembered.commands, '/p', remembered.target);
    await vi.waitFor(() => expect(remembered.target.setPending).toHaveBeenCalledWith(expect.objectContaining({ viewMemory: stored })));

    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const failing = fakeCommands({ fail: 'viewMemory' });
    await openFromStartScreen(failing.commands, '/p', failing.target);
    await vi.waitFor(() => expect(failing.target.setPending).toHaveBeenCalledWith(expect.objectContaining({ viewMemory: null })));
    expect(warn).toHaveBeenCalledTimes(1);
    warn.mockRestore();
  });

  // Another load failure shows nothing; a playlist.brv that is no file shows on the card,
  // since the folder cannot be opened until the author moves it away.
  it.each([
    ['a playlist that cannot be read', 'unexpected end of input', []],
    ['a playlist.brv that is no file', notAFile, [notAFile.message]],
  ])('after %s shows %j on the error card', async (_, failure, shown) => {
    const { commands, target } = fakeCommands({ fail: 'load', failure });
    const refused = vi.fn();
    expect(await openFromStartScreen(commands, '/p', target, refused)).toBeNull();
    // The load is not awaited; the fakes answer at once, so one turn of the event loop ends it.
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(refused.mock.calls.map(([text]) => text as string)).toEqual(shown);
    expect(target.setPending).not.toHaveBeenCalled();
  });

  it('keeps the recent list when refreshing it fails, but still hands the play-root over', async () => {
    const { commands, target } = fakeCommands({ fail: 'recent' });
    await openFromStartScreen(commands, '/p', target);
    await vi.waitFor(() => expect(target.setPending).toHaveBeenCalled());
    expect(target.setRecent).not.toHaveBeenCalled();
  });
});

describe('opening a recent play-root from the editor', () => {
  it('shows an error message box for an invalid folder and changes nothing', async () => {
    const { calls, commands, target } = fakeCommands({
      validation: { valid: false, error: null, video_count: 0, image_count: 0 },
    });
    const messageBox = vi.fn(async () => 'Ok');
    await openFromEditor(commands, '/gone', target, messageBox);
    expect(messageBox).toHaveBeenCalledWith({ title: "Can't open play-root", text: INVALID_PLAY_ROOT_FALLBACK, kind: 'error' });
    expect(calls).toEqual(['validate /gone']);
    expect(target.setPending).not.toHaveBeenCalled();
  });

  it('waits for the load', async () => {
    const { calls, commands, target } = fakeCommands();
    await openFromEditor(commands, '/p', target, vi.fn());
    expect(calls).toEqual(['validate /p', 'scan /p', 'remember /p', 'grant /p', 'load /p', 'viewMemory /p', 'recent']);
    expect(target.setPending).toHaveBeenCalledWith({ path: '/p', scan, playlist, versionStamp: 'v1', viewMemory: null });
  });

  it.each([
    ['cannot be read', 'refused', []],
    ['is no file', notAFile, [{ title: "Can't open play-root", text: notAFile.message, kind: 'error' }]],
  ])('when the playlist %s, shows %j and stays', async (_, failure, boxes) => {
    const { commands, target } = fakeCommands({ fail: 'load', failure });
    const messageBox = vi.fn((box: unknown) => Promise.resolve(box === null ? '' : 'Ok'));
    await expect(openFromEditor(commands, '/p', target, messageBox)).resolves.toBeUndefined();
    expect(messageBox.mock.calls.map(([box]) => box)).toEqual(boxes);
    expect(target.setPending).not.toHaveBeenCalled();
  });
});
