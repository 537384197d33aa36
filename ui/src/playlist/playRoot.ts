// The play-root records as the back end sends them, and what the UI builds from them.
import type { PlaylistFile } from './types';

/** One file of the scan: its name as shown and its path relative to the play-root. */
export interface MediaEntry {
  readonly name: string;
  readonly relative_path: string;
  /**
   * The name on disk is not valid UTF-8: `name` carries U+FFFD in its place, so neither
   * it nor `relative_path` names the file, and a playlist cannot refer to it.
   */
  readonly name_not_utf8?: boolean;
}

/** Whether a playlist can refer to the file by the entry's relative path. */
export function isUsableEntry(entry: MediaEntry): boolean {
  return entry.name_not_utf8 !== true;
}

export interface PlayRootScan {
  readonly videos: readonly MediaEntry[];
  readonly images: readonly MediaEntry[];
}

export interface PlayRootValidation {
  readonly valid: boolean;
  readonly error: string | null;
  readonly video_count: number;
  readonly image_count: number;
}

// A play-root as the editor gets it: the scan taken at opening, which the editor refreshes as the disk changes.
export interface OpenPlayRoot {
  readonly path: string;
  readonly scan: PlayRootScan;
  readonly playlist: PlaylistFile;
  /** Which version of playlist.brv the playlist came from, handed back on save. */
  readonly versionStamp?: string | null;
  /** How the editor last left this play-root, as stored beside the settings: unchecked. */
  readonly viewMemory?: unknown;
}
