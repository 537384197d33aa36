// Finding items by name, and stepping through the items found. Stepping starts from the
// selection rather than from a remembered place, so that it carries on from whatever the
// author selected last, by finding or by clicking, and survives any edit.
import { editorBaseName } from '../playlist/references';
import type { Item } from '../playlist/types';

/**
 * The ids of the items whose id or file name (the file's base name) holds `query`,
 * ignoring case, in document order. Items sharing an id are one match: they are selected
 * together. An empty query matches nothing.
 */
export function matchingIds(items: readonly Item[], query: string): string[] {
  if (query === '') return [];
  const wanted = query.toLowerCase();
  const ids = new Set<string>();
  for (const item of items) {
    if (item.id.toLowerCase().includes(wanted) || editorBaseName(item.file).toLowerCase().includes(wanted)) ids.add(item.id);
  }
  return [...ids];
}

/**
 * The match after (`direction` 1) or before (-1) `current`, going round at either end;
 * from anything that is not a match, the first match going forward, the last going back.
 */
export function stepMatch(matches: readonly string[], current: string | null, direction: 1 | -1): string | null {
  if (matches.length === 0) return null;
  const at = current === null ? -1 : matches.indexOf(current);
  if (at < 0) return direction === 1 ? matches[0]! : matches[matches.length - 1]!;
  return matches[(at + direction + matches.length) % matches.length]!;
}

export const NO_MATCH_TEXT = 'No match';

/** What the find box says: nothing before a query, "No match", the count, or which match is selected. */
export function findStatus(query: string, matches: readonly string[], selectedId: string | null): string {
  if (query === '') return '';
  if (matches.length === 0) return NO_MATCH_TEXT;
  const at = selectedId === null ? -1 : matches.indexOf(selectedId);
  if (at >= 0) return `${at + 1} of ${matches.length}`;
  return matches.length === 1 ? '1 match' : `${matches.length} matches`;
}

/** The ids of the items placed from `relativePath`, in document order, each once. */
export function idsWithFile(items: readonly Item[], relativePath: string): string[] {
  return [...new Set(items.filter((item) => item.file === relativePath).map((item) => item.id))];
}
