import type { MessageBoxRequest } from '../host';
import * as command from '../host/commands';
import type { CommandChannel, LoadedPlaylist } from '../host/commands';
import type { OpenPlayRoot, PlayRootScan, PlayRootValidation } from '../playlist/playRoot';

export const INVALID_PLAY_ROOT_FALLBACK = "This folder doesn't look like a valid play-root.";

// The commands an opening needs; a failed command rejects.
export interface PlayRootCommands {
  validate(path: string): Promise<PlayRootValidation>;
  scan(path: string): Promise<PlayRootScan>;
  remember(path: string): Promise<void>;
  grant(path: string): Promise<void>;
  load(path: string): Promise<LoadedPlaylist>;
  recent(): Promise<string[]>;
  viewMemory(path: string): Promise<unknown>;
}

export function commandsFrom(host: CommandChannel): PlayRootCommands {
  return {
    validate: (path) => command.validatePlayRoot(host, path),
    scan: (path) => command.scanPlayRoot(host, path),
    remember: (path) => command.setLastPlayRoot(host, path),
    grant: (path) => command.registerPlayRootAssetScope(host, path),
    load: (playRoot) => command.loadPlaylistFile(host, playRoot),
    recent: () => command.getRecentPlayRoots(host),
    viewMemory: (path) => command.loadViewMemory(host, path),
  };
}

// Where a finished load goes: the loaded play-root waits for the hand-over, and the
// recent list is refreshed because remembering the path changed it.
export interface LoadTarget {
  setPending(playRoot: OpenPlayRoot): void;
  setRecent(recent: string[]): void;
}

export async function loadPlayRoot(
  commands: PlayRootCommands,
  path: string,
  scan: PlayRootScan,
  target: LoadTarget,
): Promise<void> {
  const { playlist, versionStamp } = await commands.load(path);
  let viewMemory: unknown = null;
  try {
    viewMemory = await commands.viewMemory(path);
  } catch (error) {
    // Only a convenience: the circle layout stands in for it.
    console.warn(`The remembered layout of ${path} could not be read: ${String(error)}`);
  }
  target.setPending({ path, scan, playlist, versionStamp, viewMemory });
  try {
    target.setRecent(await commands.recent());
  } catch {
    // The old list stays; it is only a convenience.
  }
}

function invalidText(validation: PlayRootValidation): string {
  return validation.error ?? INVALID_PLAY_ROOT_FALLBACK;
}

// Everything before the load: remembering and granting happen only for a valid folder.
async function prepare(
  commands: PlayRootCommands,
  path: string,
): Promise<{ invalid: string } | { scan: PlayRootScan }> {
  const validation = await commands.validate(path);
  if (!validation.valid) return { invalid: invalidText(validation) };
  const scan = await commands.scan(path);
  await commands.remember(path);
  await commands.grant(path);
  return { scan };
}

// The start screen's sequence. Answers the error card's text, or null. The load is
// started but not awaited, so the busy state ends before it; a failed command ends the
// sequence without a message, except a playlist.brv that is no file: the folder cannot be
// opened until the author deals with it, so `refused` puts that on the error card.
export async function openFromStartScreen(
  commands: PlayRootCommands,
  path: string,
  target: LoadTarget,
  refused: (text: string) => void = () => {},
): Promise<string | null> {
  let prepared;
  try {
    prepared = await prepare(commands, path);
  } catch {
    return null;
  }
  if ('invalid' in prepared) return prepared.invalid;
  loadPlayRoot(commands, path, prepared.scan, target).catch((error: unknown) => {
    const text = command.notAFile(error);
    if (text !== null) refused(text);
  });
  return null;
}

// Opening a recent play-root from inside the editor: a folder that cannot be opened is
// reported in a message box and the editor stays as it is.
export async function openFromEditor(
  commands: PlayRootCommands,
  path: string,
  target: LoadTarget,
  messageBox: (request: MessageBoxRequest) => Promise<string>,
): Promise<void> {
  const cannotOpen = (text: string) => messageBox({ title: "Can't open play-root", text, kind: 'error' });
  try {
    const prepared = await prepare(commands, path);
    if ('invalid' in prepared) {
      await cannotOpen(prepared.invalid);
      return;
    }
    await loadPlayRoot(commands, path, prepared.scan, target);
  } catch (error) {
    // Other failed commands end the request quietly; the editor keeps its play-root.
    const text = command.notAFile(error);
    if (text !== null) await cannotOpen(text).catch(() => {});
  }
}
