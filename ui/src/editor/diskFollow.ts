// What the editor does when the play-root changes on disk while it is open: a new scan
// of the media (files copied in, renamed or removed) flows into the state as one step, and
// a playlist.brv that another program changed is noticed, to be reloaded or kept.
import type { MediaEntry, PlayRootScan } from '../playlist/playRoot';
import type { PlaylistFile } from '../playlist/types';
import type { MessageBoxRequest } from '../host';
import { EVERYTHING_CHANGED } from './change';
import { stepped } from './operations';
import { createEditorState, itemKey } from './state';
import type { EditorState } from './state';
import type { RememberedPosition } from './viewMemory';

export const CHANGED_BY_ANOTHER_PROGRAM_TEXT = 'playlist.brv was changed by another program.';
export const RELOAD_LABEL = 'Reload';
export const KEEP_MINE_LABEL = 'Keep mine';
export const RELOAD_DISCARDS_TEXT = 'Reload playlist.brv from disk? Your unsaved changes will be lost.';
export const RELOAD = 'Reload';
export const RELOAD_FAILED_TITLE = 'Reload';

const sameEntry = (a: MediaEntry, b: MediaEntry) =>
  a.name === b.name && a.relative_path === b.relative_path && (a.name_not_utf8 === true) === (b.name_not_utf8 === true);

function sameEntries(a: readonly MediaEntry[], b: readonly MediaEntry[]): boolean {
  return a.length === b.length && a.every((entry, at) => sameEntry(entry, b[at]!));
}

/** Whether the scan lists a file at that play-root-relative path. */
export function scanHas(scan: PlayRootScan, relativePath: string): boolean {
  return [scan.videos, scan.images].some((list) => list.some((entry) => entry.relative_path === relativePath));
}

/**
 * The editor with `scan` as the media the play-root holds. A scan that lists what the
 * state's lists already does leaves the very state, so nothing redraws for nothing.
 */
export function applyScan(state: EditorState, scan: PlayRootScan): EditorState {
  const videos = sameEntries(state.scan.videos, scan.videos) ? state.scan.videos : scan.videos;
  const images = sameEntries(state.scan.images, scan.images) ? state.scan.images : scan.images;
  if (videos === state.scan.videos && images === state.scan.images) return state;
  return stepped(state, { ...state, scan: { videos, images } }, { scan: true });
}

/**
 * The playlist as read from disk again, replacing the document: nodes stay where they stood
 * (found by id, else by file), the rest take the opening layout, and the view aids stay on.
 */
export function reloaded(state: EditorState, playlist: PlaylistFile, versionStamp: string | null, scan: PlayRootScan): EditorState {
  const positions: RememberedPosition[] = [];
  for (const item of state.document.playlist) {
    const at = state.positions.get(item.id);
    if (at !== undefined) positions.push({ id: item.id, file: item.file, x: at.x, y: at.y });
  }
  const fresh = createEditorState({ scan, playlist, versionStamp }, { positions, showOverview: state.showOverview });
  const count = playlist.playlist.length;
  return {
    ...fresh,
    // Keys are never handed out twice in one editor's life.
    itemKeys: Array.from({ length: count }, (_, at) => itemKey(state.nextKey + at)),
    nextKey: state.nextKey + count,
    zoomToFitNonce: state.zoomToFitNonce,
    revision: state.revision + 1,
    change: { ...EVERYTHING_CHANGED, from: state.revision },
  };
}

export interface DiskFollowContext {
  current(): EditorState;
  update(step: (state: EditorState) => EditorState): void;
  scan(): Promise<PlayRootScan>;
  /** Whether playlist.brv is no longer the version `versionStamp` describes. */
  playlistChanged(versionStamp: string): Promise<boolean>;
  /** Resolves once no save is under way. */
  saveDone(): Promise<void>;
  showChangedBar(): void;
}

/** Takes a fresh scan into the editor. */
export async function rescan(context: Pick<DiskFollowContext, 'scan' | 'update'>): Promise<void> {
  const scan = await context.scan();
  context.update((state) => applyScan(state, scan));
}

/**
 * Shows the bar when playlist.brv is no longer the version the editor holds. Our own save
 * changes the file too: while one runs, its answer (and the stamp it brings) is waited for,
 * and a check that a save overtook is asked again with the newer stamp.
 */
export async function checkPlaylistOnDisk(context: DiskFollowContext): Promise<void> {
  for (;;) {
    await context.saveDone();
    const stamp = context.current().versionStamp;
    if (stamp === null) return;
    const changed = await context.playlistChanged(stamp);
    const now = context.current();
    if (now.saving || now.versionStamp !== stamp) continue;
    if (changed) context.showChangedBar();
    return;
  }
}

/** A rescan and a look at playlist.brv, as after a change on disk or when the page is back in front. */
export async function refreshFromDisk(context: DiskFollowContext): Promise<void> {
  await Promise.all([rescan(context), checkPlaylistOnDisk(context)]);
}

export interface ReloadContext {
  current(): EditorState;
  update(step: (state: EditorState) => EditorState): void;
  scan(): Promise<PlayRootScan>;
  load(): Promise<{ readonly playlist: PlaylistFile; readonly versionStamp: string | null }>;
  messageBox(request: MessageBoxRequest): Promise<string>;
  hideChangedBar(): void;
}

/** Reads playlist.brv again into the editor, asking first when that would drop unsaved changes. */
export async function reloadFromDisk(context: ReloadContext): Promise<void> {
  if (context.current().isDirty) {
    const answer = await context.messageBox({
      text: RELOAD_DISCARDS_TEXT,
      kind: 'warning',
      buttons: { yes: RELOAD, cancel: 'Keep editing' },
    });
    if (answer !== RELOAD) return;
  }
  let read: [Awaited<ReturnType<ReloadContext['load']>>, PlayRootScan];
  try {
    read = await Promise.all([context.load(), context.scan()]);
  } catch (error) {
    await context.messageBox({ title: RELOAD_FAILED_TITLE, text: String(error), kind: 'error' });
    return;
  }
  const [loaded, scan] = read;
  context.update((state) => reloaded(state, loaded.playlist, loaded.versionStamp, scan));
  context.hideChangedBar();
}
