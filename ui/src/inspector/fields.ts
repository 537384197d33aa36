import { shownName } from '../names/nameText';
import { isImage, isVideo } from '../playlist/itemRules';
import type { UnmatchedLabel } from './Dropdown';
import type { Item } from '../playlist/types';

/** The volume a video gets when the author turns its volume on. */
export const FULL_VOLUME = 100;

export const EMPTY_PANEL_TEXT = 'Select a node on the canvas to edit its fields.';
export const NO_NEXT_LABEL = '(loop — no next)';
export const NO_TARGET_LABEL = '(choose target)';
export const NO_SUCH_ITEM = '(no such item)';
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

/**
 * How a `next` or `jump_to` that is no item's id shows in its dropdown: as the stored
 * text, marked when it names no item at all, so that a typo never looks like a loop or
 * a trigger still to be chosen. One that names an item by its file's name shows plain.
 */
export function storedReferenceLabel(ref: string, resolves: boolean): UnmatchedLabel {
  return resolves ? { label: shownName(ref), warn: false } : { label: `${shownName(ref)} ${NO_SUCH_ITEM}`, warn: true };
}
