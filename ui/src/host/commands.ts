// The back end's commands, one typed function each. This is the only place that names a
// command; everything else calls these. A failed command rejects with its failure value:
// a text, or for a refused save a list of texts.
import type { MediaEntry, PlayRootScan, PlayRootValidation } from '../playlist/playRoot';
import type { PlaylistFile } from '../playlist/types';
import type { Host } from './host';

/** What a command needs of the host; tests can pass just this. */
export type CommandChannel = Pick<Host, 'invoke'>;

export type { MediaEntry, PlayRootScan, PlayRootValidation };

/** Opens the folder picker; null when the author cancels. */
export function pickPlayRootFolder(host: CommandChannel): Promise<string | null> {
  return host.invoke<string | null>('pick_play_root_folder');
}

export function validatePlayRoot(host: CommandChannel, path: string): Promise<PlayRootValidation> {
  return host.invoke<PlayRootValidation>('validate_play_root', { path });
}

export function scanPlayRoot(host: CommandChannel, path: string): Promise<PlayRootScan> {
  return host.invoke<PlayRootScan>('scan_play_root', { path });
}

export function getLastPlayRoot(host: CommandChannel): Promise<string | null> {
  return host.invoke<string | null>('get_last_play_root');
}

export async function setLastPlayRoot(host: CommandChannel, path: string): Promise<void> {
  await host.invoke<null>('set_last_play_root', { path });
}

/** Newest first. */
export function getRecentPlayRoots(host: CommandChannel): Promise<string[]> {
  return host.invoke<string[]>('get_recent_play_roots');
}

/** Lets media URLs reach every file under the folder. */
export async function registerPlayRootAssetScope(host: CommandChannel, path: string): Promise<void> {
  await host.invoke<null>('register_play_root_asset_scope', { path });
}

/** Opens the file picker in a subfolder; answers "subfolder/name", or null when the author cancels. */
export function pickRelinkFile(host: CommandChannel, playRoot: string, subfolder: string): Promise<string | null> {
  return host.invoke<string | null>('pick_relink_file', { playRoot, subfolder });
}

/**
 * A loaded playlist and which version of playlist.brv it came from, to be handed back on
 * save; null only where a host answers no version.
 */
export interface LoadedPlaylist {
  readonly playlist: PlaylistFile;
  readonly versionStamp: string | null;
}

/**
 * Rejects with the failure text, or with a refusal that `notAFile` recognises when
 * playlist.brv is something other than a file.
 */
export async function loadPlaylistFile(host: CommandChannel, playRoot: string): Promise<LoadedPlaylist> {
  const answer = await host.invoke<PlaylistFile & { version_stamp?: string }>('load_playlist_file', { playRoot });
  const { version_stamp: versionStamp, ...playlist } = answer;
  return { playlist, versionStamp: typeof versionStamp === 'string' ? versionStamp : null };
}

export interface SavePlaylistArgs {
  readonly playRoot: string;
  readonly playlist: PlaylistFile;
  readonly authoredWith: string;
  /** The version the document was loaded from or last saved as; null overwrites whatever is there. */
  readonly versionStamp?: string | null;
}

/**
 * Rejects with the list of problems found, with one I/O error text in a list, or with a
 * refusal that `changedOnDisk` recognises. Answers the stamp of the file written (null
 * when no stamp was sent).
 */
export async function savePlaylistFile(host: CommandChannel, args: SavePlaylistArgs): Promise<string | null> {
  const { playRoot, playlist, authoredWith, versionStamp } = args;
  const stamped = versionStamp === undefined || versionStamp === null ? {} : { versionStamp };
  const written = await host.invoke<string | null>('save_playlist_file', { playRoot, playlist, authoredWith, ...stamped });
  return typeof written === 'string' ? written : null;
}

/** A save refused because playlist.brv changed since its version was taken. */
export interface ChangedOnDisk {
  readonly message: string;
  /** What stands there now: handing it back overwrites exactly that. */
  readonly versionStamp: string;
}

function refusal(error: unknown, kind: string): Record<string, unknown> | null {
  if (typeof error !== 'object' || error === null || Array.isArray(error)) return null;
  const record = error as Record<string, unknown>;
  return record.kind === kind && typeof record.message === 'string' ? record : null;
}

export function changedOnDisk(error: unknown): ChangedOnDisk | null {
  const record = refusal(error, 'changed_on_disk');
  if (record === null || typeof record.version_stamp !== 'string') return null;
  return { message: record.message as string, versionStamp: record.version_stamp };
}

/** The text of a load refused because playlist.brv is a folder, a FIFO, a broken link…; else null. */
export function notAFile(error: unknown): string | null {
  const record = refusal(error, 'not_a_file');
  return record === null ? null : (record.message as string);
}

/** A PNG still as a data URL, or null when the system gives no picture. */
export function generateVideoThumbnailWindows(host: CommandChannel, filePath: string, signal?: AbortSignal): Promise<string | null> {
  return host.invoke<string | null>('generate_video_thumbnail_windows', { filePath }, signal);
}

/** A frame near 0.1 s as a PNG data URL fitted into 320 × 180, or null when the file cannot be decoded. */
export function generateVideoThumbnailLinux(host: CommandChannel, filePath: string, signal?: AbortSignal): Promise<string | null> {
  return host.invoke<string | null>('generate_video_thumbnail_linux', { filePath }, signal);
}

/**
 * Always null today: the back end has no macOS thumbnail service yet. A macOS page asks here
 * all the same and grabs no frame itself, so its videos show no picture.
 */
export function generateVideoThumbnailMacos(host: CommandChannel, filePath: string, signal?: AbortSignal): Promise<string | null> {
  return host.invoke<string | null>('generate_video_thumbnail_macos', { filePath }, signal);
}

/** How long a media file plays, in milliseconds; null when the system cannot tell. */
export function probeMediaDuration(host: CommandChannel, filePath: string): Promise<number | null> {
  return host.invoke<number | null>('probe_media_duration', { filePath });
}

/**
 * What the editor remembered of how a play-root looked, as last saved with
 * saveViewMemory (its `play_root` stamp included); null when nothing usable is stored.
 * Its shape is only what the file held: check it before use.
 */
export function loadViewMemory(host: CommandChannel, playRoot: string): Promise<unknown> {
  return host.invoke<unknown>('load_view_memory', { playRoot });
}

/** Replaces what is remembered for the play-root; `memory` must be a plain object. */
export async function saveViewMemory(
  host: CommandChannel,
  playRoot: string,
  memory: Readonly<Record<string, unknown>>,
): Promise<void> {
  await host.invoke<null>('save_view_memory', { playRoot, memory });
}

/** A watch of a play-root's folders: its id, and the count of settled changes so far. */
export interface PlayRootWatch {
  readonly watch: number;
  readonly seen: number;
}

/**
 * Starts following the play-root's folders on disk, ending any earlier watch; null where
 * the host follows no folders.
 */
export function watchPlayRoot(host: CommandChannel, path: string): Promise<PlayRootWatch | null> {
  return host.invoke<PlayRootWatch | null>('watch_play_root', { path });
}

/** Ends that watch; a later one goes on. */
export async function stopWatchingPlayRoot(host: CommandChannel, watch: number): Promise<void> {
  await host.invoke<null>('stop_watching_play_root', { watch });
}

/**
 * Answers once something in the watched folders has changed since count `seen` (and the
 * burst has settled): the new count; `seen` itself after a while with no change; null once
 * the watch has ended.
 */
export function waitPlayRootChange(host: CommandChannel, watch: number, seen: number, signal?: AbortSignal): Promise<number | null> {
  return host.invoke<number | null>('wait_play_root_change', { watch, seen }, signal);
}

/** Whether playlist.brv is no longer the version the stamp describes. */
export function playlistChangedOnDisk(host: CommandChannel, playRoot: string, versionStamp: string): Promise<boolean> {
  return host.invoke<boolean>('playlist_changed_on_disk', { playRoot, versionStamp });
}
