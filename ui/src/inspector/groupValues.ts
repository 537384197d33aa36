// What one field looks like across the selected items: the value they all hold, or mixed.
import type { Int, Item } from '../playlist/types';

export type Shared<T> = { readonly mixed: false; readonly value: T } | { readonly mixed: true };

/** The text a group field shows in place of values that differ. */
export const MIXED_TEXT = 'mixed';

/** How many of the items hold an optional field: all, none or some of them. */
export type Presence = 'all' | 'none' | 'some';

// 5 and 5n are one value: a loaded file may hold either.
const sameInt = (a: Int | undefined, b: Int | undefined) => (a === undefined || b === undefined ? a === b : String(a) === String(b));

/** The value every item holds for `read`, or mixed when two differ. */
export function sharedInt(items: readonly Item[], read: (item: Item) => Int | undefined): Shared<Int | undefined> {
  const first = items[0] ? read(items[0]) : undefined;
  for (const item of items) if (!sameInt(read(item), first)) return { mixed: true };
  return { mixed: false, value: first };
}

export function presence(items: readonly Item[], read: (item: Item) => unknown): Presence {
  let holding = 0;
  for (const item of items) if (read(item) !== undefined) holding++;
  return holding === 0 ? 'none' : holding === items.length ? 'all' : 'some';
}

/** "N items selected", the group inspector's heading. */
export function groupHeading(count: number): string {
  return `${count} items selected`;
}
