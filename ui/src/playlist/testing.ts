// Small builders for the editor's tests.
import type { PlayRootScan } from './playRoot';
import type { Item, PlaylistFile, SerialTrigger } from './types';

/** A video item whose id is its file's base name unless overridden. */
export function video(id: string, fields: Partial<Item> = {}): Item {
  return { type: 'video', id, file: `videos/${id}`, serial_triggers: [], time_triggers: [], ...fields };
}

export function image(id: string, fields: Partial<Item> = {}): Item {
  return { type: 'image', id, file: `images/${id}`, timeout: 5, serial_triggers: [], time_triggers: [], ...fields };
}

export function jumps(...targets: [receive: number, jumpTo: string][]): SerialTrigger[] {
  return targets.map(([receive, jump_to]) => ({ receive, jump_to }));
}

export function playlist(playStart: string, items: Item[]): PlaylistFile {
  return { play_start: playStart, media_path: '.', playlist: items };
}

/** A scan listing the given play-root-relative paths, each named by its base name. */
export function scanOf(videos: string[], images: string[] = []): PlayRootScan {
  const entry = (relative_path: string) => ({ name: relative_path.slice(relative_path.lastIndexOf('/') + 1), relative_path });
  return { videos: videos.map(entry), images: images.map(entry) };
}
