import { useState } from 'react';

/**
 * Keys for the entries of a trigger list that follow each entry through edits and
 * sorting, so that a row keeps its DOM node (and the author's caret) while its value
 * changes and its place in the list moves. Entries are known by identity; an edit hands
 * its key on to the entry that replaces it.
 */
export interface EntryKeys<T extends object> {
  readonly keysOf: (list: readonly T[]) => number[];
  readonly handOn: (from: T, to: T) => void;
}

export function useEntryKeys<T extends object>(): EntryKeys<T> {
  const [keys] = useState(() => createEntryKeys<T>());
  return keys;
}

function createEntryKeys<T extends object>(): EntryKeys<T> {
  const keys = new WeakMap<T, number>();
  let next = 0;
  return {
    keysOf: (list) => {
      const used = new Set<number>();
      return list.map((entry) => {
        let key = keys.get(entry);
        if (key === undefined) keys.set(entry, (key = next++));
        // One object twice in a list still makes two rows.
        else if (used.has(key)) key = next++;
        used.add(key);
        return key;
      });
    },
    handOn: (from, to) => {
      const key = keys.get(from);
      if (key !== undefined) keys.set(to, key);
    },
  };
}
