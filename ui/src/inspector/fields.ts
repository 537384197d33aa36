import { isImage, isVideo } from '../playlist/itemRules';
import type { Item } from '../playlist/types';

/** The volume a video gets when the author turns its volume on. */
export const FULL_VOLUME = 100;

export const EMPTY_PANEL_TEXT = 'Select a node on the canvas to edit its fields.';
export const NO_NEXT_LABEL = '(loop — no next)';
export const NO_TARGET_LABEL = '(choose target)';
export const MUTED_NOTE = 'muted — reverse-paired';
export const IGNORED_NOTE = 'ignored — reverse-paired item';
export const LOCATE_FILE_TITLE = 'Locate file';

/**
 * The subfolder a relinked file must come from. An item of another type (a hand-written
 * file may say "audio") picks from the folder its file lies in, else from videos.
 */
export function relinkSubfolder(item: Item): 'videos' | 'images' {
  if (isVideo(item)) return 'videos';
  if (isImage(item)) return 'images';
  return item.file.startsWith('images/') ? 'images' : 'videos';
}

/** What turning reversed_file on stores: the first scanned video, or '' with none. */
export function firstScannedVideo(videos: readonly { readonly relative_path: string }[]): string {
  return videos[0]?.relative_path ?? '';
}
