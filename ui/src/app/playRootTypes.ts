import type { PlaylistFile } from '../playlist/types';

export interface MediaEntry {
  name: string;
  relative_path: string;
}

export interface PlayRootScan {
  videos: MediaEntry[];
  images: MediaEntry[];
}

export interface PlayRootValidation {
  valid: boolean;
  error: string | null;
  video_count: number;
  image_count: number;
}

// A play-root as the editor gets it: its scan is taken once and not refreshed.
export interface OpenPlayRoot {
  path: string;
  scan: PlayRootScan;
  playlist: PlaylistFile;
}
