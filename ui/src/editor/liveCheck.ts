import { isUsableEntry } from '../playlist/playRoot';
import type { PlayRootScan } from '../playlist/playRoot';
import { editorBaseName, resolveIndex } from '../playlist/references';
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

// An item's own issues depend on nothing but the item and the known files: an edit
// checks again only the items it replaced.
const issuesByItem = new WeakMap<Item, { knownFiles: ReadonlySet<string>; issues: readonly Issue[] }>();

function itemIssues(item: Item, knownFiles: ReadonlySet<string>): readonly Issue[] {
  const cached = issuesByItem.get(item);
  if (cached?.knownFiles === knownFiles) return cached.issues;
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
  issuesByItem.set(item, { knownFiles, issues });
  return issues;
}

/** What the last check saw and answered: the next one takes over what an edit left alone. */
interface LastCheck {
  readonly items: readonly Item[];
  readonly playStart: string;
  readonly knownFiles: ReadonlySet<string>;
  /** The issues not owned by one item: repeated ids and the start item's. */
  readonly documentIssues: readonly Issue[];
  readonly issues: readonly Issue[];
}
let lastCheck: LastCheck | null = null;

/**
 * The document-wide issues, found again only when an id, a file or play_start may have
 * changed: play_start can name an item by its file's base name.
 */
function documentIssues(items: readonly Item[], playStart: string, last: LastCheck | null): readonly Issue[] {
  if (last && last.playStart === playStart && last.items.length === items.length) {
    let idsStay = true;
    for (let at = 0; at < items.length && idsStay; at++) {
      const item = items[at]!;
      const old = last.items[at]!;
      idsStay = item === old || (item.id === old.id && editorBaseName(item.file) === editorBaseName(old.file));
    }
    if (idsStay) return last.documentIssues;
  }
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
 * can disagree with the save check in both directions.
 *
 * An edit checks again only what it can have changed; when the issues come out as they
 * were, the very list of the last check is answered, so that nothing showing it redraws.
 */
export function liveCheck(doc: PlaylistFile, knownFiles: ReadonlySet<string>): readonly Issue[] {
  const items = doc.playlist;
  const last = lastCheck?.knownFiles === knownFiles ? lastCheck : null;
  const ofDocument = documentIssues(items, doc.play_start, last);
  const issues = [...ofDocument];
  for (const item of items) for (const issue of itemIssues(item, knownFiles)) issues.push(issue);
  const same = last !== null && issues.length === last.issues.length && issues.every((issue, at) => issue === last.issues[at]);
  const answer = same ? last.issues : issues;
  lastCheck = { items, playStart: doc.play_start, knownFiles, documentIssues: ofDocument, issues: answer };
  return answer;
}
