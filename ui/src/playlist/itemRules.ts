// What an item's fields mean, for every panel that reads them: the library places
// media, the inspector edits it, the canvas draws it and the simulator plays it, and
// each must agree with the others on these rules.
import type { Int, Item } from './types';

export const VIDEO_TYPE = 'video';
export const IMAGE_TYPE = 'image';

/** The kinds of medium the editor places; a loaded file may carry any other text as `type`. */
export type MediaKind = typeof VIDEO_TYPE | typeof IMAGE_TYPE;

export function isMediaKind(value: unknown): value is MediaKind {
  return value === VIDEO_TYPE || value === IMAGE_TYPE;
}

export function isVideo(item: Pick<Item, 'type'>): boolean {
  return item.type === VIDEO_TYPE;
}

export function isImage(item: Pick<Item, 'type'>): boolean {
  return item.type === IMAGE_TYPE;
}

/** Seconds an image stays up when it has no `timeout`; every newly placed image gets it too. */
export const DEFAULT_IMAGE_TIMEOUT_S = 5;

/** Seconds the item stays up before its `next` follows, when it is shown as an image. */
export function imageTimeout(item: Pick<Item, 'timeout'>): Int {
  return item.timeout ?? DEFAULT_IMAGE_TIMEOUT_S;
}

/**
 * Reversed playback is silent and runs no time triggers; the stored volume and triggers
 * stay. An empty `reversed_file` names no reversed copy, so it does not pair the item.
 */
export function isReversePaired(item: Pick<Item, 'reversed_file'>): boolean {
  return item.reversed_file !== undefined && item.reversed_file !== '';
}

/**
 * Whether the simulated player ends the item after its `timeout` rather than after the
 * length of its medium. Only a video has a length to wait for: for any other type (a
 * hand-written file may say "audio") the timeout is the one length the playlist gives,
 * so such an item plays like an image. The editor's own views still treat it as neither.
 */
export function playsAsImage(item: Pick<Item, 'type'>): boolean {
  return !isVideo(item);
}
