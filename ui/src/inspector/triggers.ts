import type { VideoLength } from '../media/videoLengths';
import type { Int, SerialTrigger, TimeTrigger } from '../playlist/types';

// Trigger lists are replaced whole on every change, never mutated: the editor stores
// the new list as the item's field.

export function replaceAt<T>(list: readonly T[], at: number, value: T): T[] {
  return list.map((entry, index) => (index === at ? value : entry));
}

export function removeAt<T>(list: readonly T[], at: number): T[] {
  return list.filter((_, index) => index !== at);
}

/** A new serial trigger waits for its target: it has none until the author picks one. */
export function addSerialTrigger(list: readonly SerialTrigger[]): SerialTrigger[] {
  return [...list, { receive: 0, jump_to: '' }];
}

export type SerialRowStyle = 'invalid' | 'warning' | null;

/**
 * A trigger without a target is invalid; one whose receive byte another trigger of the
 * item shares is a warning. Invalid wins. A target that names no item is not invalid:
 * it is a reference the author may still mean.
 */
export function serialRowStyles(list: readonly SerialTrigger[]): SerialRowStyle[] {
  const counts = new Map<string, number>();
  const key = (receive: Int) => String(receive);
  for (const { receive } of list) counts.set(key(receive), (counts.get(key(receive)) ?? 0) + 1);
  return list.map(({ receive, jump_to }) => {
    if (jump_to === '') return 'invalid';
    return (counts.get(key(receive)) ?? 0) > 1 ? 'warning' : null;
  });
}

/**
 * Stored indexes in the order the rows are shown: ascending elapsed_ms, ties in stored
 * order. Rows stay tied to their stored entry, so a row moves as its value changes.
 */
export function timeTriggerDisplayOrder(list: readonly TimeTrigger[]): number[] {
  // Relational operators compare a number with a bigint by value; subtraction would throw.
  return list
    .map((_, index) => index)
    .sort((a, b) => {
      const x = list[a]!.elapsed_ms;
      const y = list[b]!.elapsed_ms;
      return x < y ? -1 : x > y ? 1 : a - b;
    });
}

/** The list sorted by elapsed_ms, ascending and stable; the same list when already sorted. */
export function sortTimeTriggers(list: readonly TimeTrigger[]): readonly TimeTrigger[] {
  const order = timeTriggerDisplayOrder(list);
  return order.every((stored, shown) => stored === shown) ? list : order.map((index) => list[index]!);
}

/** A new trigger at 0 ms goes after the triggers that are already at 0 ms. */
export function addTimeTrigger(list: readonly TimeTrigger[]): readonly TimeTrigger[] {
  return sortTimeTriggers([...list, { elapsed_ms: 0, send: 0 }]);
}

export type { VideoLength };

/** The note beside the time triggers: "length 2.97 s", "length unknown", nothing while read. */
export function lengthNote(length: VideoLength): string {
  if (length === 'reading') return '';
  return length === null ? 'length unknown' : `length ${(length / 1000).toFixed(2)} s`;
}

/** Rows that can never fire because the video has ended before them; none while the length is not known. */
export function pastTheEnd(list: readonly TimeTrigger[], length: VideoLength): boolean[] {
  return list.map((trigger) => typeof length === 'number' && trigger.elapsed_ms > length);
}
