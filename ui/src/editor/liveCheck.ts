import { isUsableEntry } from '../playlist/playRoot';
import type { PlayRootScan } from '../playlist/playRoot';
import { resolveIndex } from '../playlist/references';
import type { Int, Item, PlaylistFile } from '../playlist/types';

export type IssueSeverity = 'blocking' | 'warning';

export interface Issue {
  readonly severity: IssueSeverity;
  readonly message: string;
  /** The item the issue belongs to; absent for the two play_start issues. */
  readonly itemId?: string;
}


// The texts are shared with the back end's save check: keep them identical.
export const issueMessages = {
  duplicateId: (id: string) => `Duplicate id "${id}" is used by more than one item.`,
  startNotSet: () => 'play_start is not set — mark one item as the start item.',
  startUnresolved: (playStart: string) => `play_start "${playStart}" doesn't match any item.`,
  missingFile: (id: string, file: string) => `Item "${id}": file "${file}" doesn't exist.`,
  missingReversedFile: (id: string, reversedFile: string) =>
    `Item "${id}": reversed_file "${reversedFile}" doesn't exist.`,
  repeatedReceive: (id: string, receive: Int) =>
    `Item "${id}": duplicate serial_trigger receive byte ${receive}.`,
} as const;

/**
 * Every relative path the scan lists, videos and images together. A file whose name had
 * to be repaired is not among them: its repaired path names nothing on disk, and the save
 * check would refuse it.
 */
export function knownMediaPaths(scan: PlayRootScan): Set<string> {
  const known = new Set<string>();
  for (const list of [scan.videos, scan.images]) {
    for (const entry of list) if (isUsableEntry(entry)) known.add(entry.relative_path);
  }
  return known;
}

// Exactly what String.prototype.trim strips, spelled out so the result does not
// depend on the engine's Unicode tables: Unicode White_Space without U+0085,
// plus U+FEFF.
const BLANK = /^[\t\n\v\f\r \u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000\ufeff]*$/;

export function isBlankPlayStart(playStart: string): boolean {
  return BLANK.test(playStart);
}

/** Ids in the order in which each is first met for the second time. */
function duplicateIds(items: readonly Item[]): string[] {
  const seen = new Set<string>();
  const duplicated = new Set<string>();
  for (const { id } of items) {
    if (seen.has(id)) duplicated.add(id);
    else seen.add(id);
  }
  return [...duplicated];
}

/** Receive bytes that occur more than once, in order of first occurrence. */
function repeatedReceives(item: Item): Int[] {
  const counts = new Map<Int, number>();
  for (const { receive } of item.serial_triggers) counts.set(receive, (counts.get(receive) ?? 0) + 1);
  return [...counts].filter(([, count]) => count > 1).map(([receive]) => receive);
}

/** The item's own issues: they depend on nothing but the item and the known files. */
export function itemIssues(item: Item, knownFiles: ReadonlySet<string>): readonly Issue[] {
  const { id } = item;
  const issues: Issue[] = [];
  if (!knownFiles.has(item.file)) {
    issues.push({ severity: 'blocking', message: issueMessages.missingFile(id, item.file), itemId: id });
  }
  // An empty reversed_file is not tested here, although the save check refuses it.
  if (item.reversed_file && !knownFiles.has(item.reversed_file)) {
    issues.push({ severity: 'blocking', message: issueMessages.missingReversedFile(id, item.reversed_file), itemId: id });
  }
  for (const receive of repeatedReceives(item)) {
    issues.push({ severity: 'warning', message: issueMessages.repeatedReceive(id, receive), itemId: id });
  }
  return issues;
}

/**
 * The issues not owned by one item: repeated ids and the start item's. They can change
 * with any id, any file (play_start can name an item by its file's base name) and play_start.
 */
export function documentIssues(items: readonly Item[], playStart: string): readonly Issue[] {
  const issues: Issue[] = [];
  for (const id of duplicateIds(items)) {
    issues.push({ severity: 'blocking', message: issueMessages.duplicateId(id), itemId: id });
  }
  if (isBlankPlayStart(playStart)) {
    issues.push({ severity: 'blocking', message: issueMessages.startNotSet() });
  } else if (resolveIndex(items, playStart) < 0) {
    issues.push({ severity: 'blocking', message: issueMessages.startUnresolved(playStart) });
  }
  return issues;
}

/**
 * The editor's check of a document against the media known from the scan taken
 * at opening. Files are matched as exact text, not looked up on disk, so this
 * can disagree with the save check in both directions. The editor's model keeps the
 * answer up to date edit by edit; this works it out whole.
 */
export function liveCheck(doc: PlaylistFile, knownFiles: ReadonlySet<string>): readonly Issue[] {
  const issues = [...documentIssues(doc.playlist, doc.play_start)];
  for (const item of doc.playlist) issues.push(...itemIssues(item, knownFiles));
  return issues;
}
