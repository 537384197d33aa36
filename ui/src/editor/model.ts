// The values worked out from one editor's state, kept up to date by applying what each
// step says it changed (`EditorChange`) rather than by comparing old and new arrays.
// The shell makes one per editor; nothing here outlives it.
import type { PlayRootScan } from '../playlist/playRoot';
import type { Item } from '../playlist/types';
import type { ReadableStore } from '../state/store';
import { EVERYTHING_CHANGED, NOTHING_CHANGED, isNothing, merged } from './change';
import type { EditorChange } from './change';
import { documentIssues, itemIssues, knownMediaPaths } from './liveCheck';
import type { Issue } from './liveCheck';
import type { EditorState } from './state';

/** An item with the editor's own key for it (see `EditorState.itemKeys`). */
export interface KeyedItem {
  readonly key: string;
  readonly item: Item;
}

/** Hands each reader what changed since it last asked. */
export interface ChangeFollower {
  /** What changed between the state this follower last took and `state`. */
  take(state: EditorState): EditorChange;
}

/** Gathers every step of a store for any number of followers. */
export interface ChangeFeed {
  follow(): ChangeFollower;
}

/**
 * Every state the store takes is seen, by subscription and by each read, so no step is
 * lost between two reads. A state that is not the step after the one seen before (a
 * state made without an operation) counts as a change of everything.
 */
export function createChangeFeed(store: ReadableStore<EditorState>): ChangeFeed {
  let seen = store.get();
  const pending = new Set<{ change: EditorChange }>();
  const see = (state: EditorState) => {
    if (state === seen) return;
    const follows = state.revision === seen.revision + 1 && state.change.from === seen.revision;
    const step = follows ? state.change : EVERYTHING_CHANGED;
    seen = state;
    if (isNothing(step)) return;
    for (const follower of pending) follower.change = merged(follower.change, step);
  };
  store.subscribe(() => see(store.get()));
  return {
    follow() {
      const follower = { change: EVERYTHING_CHANGED };
      pending.add(follower);
      return {
        take(state) {
          see(state);
          const { change } = follower;
          follower.change = NOTHING_CHANGED;
          return change;
        },
      };
    },
  };
}

/** One editor's worked-out values. Each reader is a selector: hand it the state it reads. */
export interface EditorModel {
  readonly feed: ChangeFeed;
  /** The live check's issues; the very same list while they stay. */
  readonly issues: (state: EditorState) => readonly Issue[];
  /** The `file` of every item, which the library marks as placed; the same set while the files stay. */
  readonly placedFiles: (state: EditorState) => ReadonlySet<string>;
  /** Every item's id, in document order; the same array while the ids stay. */
  readonly itemIds: (state: EditorState) => readonly string[];
  /** Every item with its key, in document order; an entry stays the same object while its item does. */
  readonly keyedItems: (state: EditorState) => readonly KeyedItem[];
}

interface Values {
  readonly known: ReadonlySet<string>;
  readonly scan: PlayRootScan;
  readonly keyed: readonly KeyedItem[];
  readonly indexOf: ReadonlyMap<string, number>;
  readonly ids: readonly string[];
  readonly placed: ReadonlySet<string>;
  /** Each item's own issues, by key. */
  readonly ownIssues: ReadonlyMap<string, readonly Issue[]>;
  readonly ofDocument: readonly Issue[];
  readonly issues: readonly Issue[];
}

const sameIssue = (a: Issue, b: Issue) => a.severity === b.severity && a.message === b.message && a.itemId === b.itemId;

function sameList<T>(a: readonly T[], b: readonly T[], same: (x: T, y: T) => boolean = Object.is): boolean {
  return a.length === b.length && a.every((each, at) => same(each, b[at]!));
}

function sameSet(a: ReadonlySet<string>, b: ReadonlySet<string>): boolean {
  if (a.size !== b.size) return false;
  for (const value of a) if (!b.has(value)) return false;
  return true;
}

/**
 * The values for `state`, taking over from `last` what `change` left alone. Worked out
 * whole, each value is still handed back as the very one before when it came out alike.
 */
function advance(state: EditorState, change: EditorChange, last: Values | null): Values {
  const whole = last === null || change.everything;
  // A new scan leaves the items as they were; only what each file's check finds may differ.
  const rescanned = whole || change.scan;
  const items = state.document.playlist;
  const known = rescanned ? knownMediaPaths(state.scan) : last.known;
  const listChanged = whole || change.added.size > 0 || change.removed.size > 0;

  let keyed: readonly KeyedItem[];
  let indexOf: ReadonlyMap<string, number>;
  if (listChanged) {
    // Keys are never handed out twice, so an entry found by its key is that item's.
    const before = last;
    keyed = items.map((item, at) => {
      const key = state.itemKeys[at]!;
      const old = before?.keyed[before.indexOf.get(key) ?? -1];
      return old?.item === item ? old : { key, item };
    });
    if (last && sameList(keyed, last.keyed)) {
      keyed = last.keyed;
      indexOf = last.indexOf;
    } else {
      indexOf = new Map(keyed.map(({ key }, at) => [key, at]));
    }
  } else if (change.replaced.size > 0) {
    const next = last.keyed.slice();
    for (const key of change.replaced) {
      const at = last.indexOf.get(key)!;
      next[at] = { key, item: items[at]! };
    }
    keyed = next;
    indexOf = last.indexOf;
  } else {
    keyed = last.keyed;
    indexOf = last.indexOf;
  }

  let ids = last?.ids ?? [];
  if (whole || change.ids) {
    const fresh = items.map((item) => item.id);
    if (!sameList(fresh, ids)) ids = fresh;
  }
  let placed = last?.placed ?? new Set<string>();
  if (whole || change.files) {
    const fresh = new Set(items.map((item) => item.file));
    if (!sameSet(fresh, placed)) placed = fresh;
  }

  let ownIssues = last?.ownIssues ?? new Map<string, readonly Issue[]>();
  let ownChanged = false;
  if (rescanned) {
    ownIssues = new Map(keyed.map(({ key, item }) => [key, itemIssues(item, known)]));
    ownChanged = true;
  } else if (change.replaced.size > 0 || change.added.size > 0 || change.removed.size > 0) {
    const next = new Map(ownIssues);
    for (const key of change.removed) next.delete(key);
    for (const key of [...change.replaced, ...change.added]) next.set(key, itemIssues(items[indexOf.get(key)!]!, known));
    ownIssues = next;
    ownChanged = true;
  }
  let ofDocument = last?.ofDocument ?? [];
  let documentChanged = false;
  if (whole || change.ids || change.files || change.playStart) {
    const fresh = documentIssues(items, state.document.play_start);
    if (!sameList(fresh, ofDocument, sameIssue)) {
      ofDocument = fresh;
      documentChanged = true;
    }
  }
  let issues = last?.issues ?? [];
  if (ownChanged || documentChanged) {
    const fresh = [...ofDocument];
    for (const { key } of keyed) for (const issue of ownIssues.get(key)!) fresh.push(issue);
    // When the issues come out as they were, the very list is kept, so nothing showing it redraws.
    if (!sameList(fresh, issues, sameIssue)) issues = fresh;
  }
  return { known, scan: state.scan, keyed, indexOf, ids, placed, ownIssues, ofDocument, issues };
}

/** The model of the editor whose states `store` holds. */
export function createEditorModel(store: ReadableStore<EditorState>): EditorModel {
  const feed = createChangeFeed(store);
  const follower = feed.follow();
  let values: Values | null = null;
  const current = (state: EditorState): Values => {
    const change = follower.take(state);
    if (values === null || !isNothing(change)) values = advance(state, change, values);
    return values;
  };
  return {
    feed,
    issues: (state) => current(state).issues,
    placedFiles: (state) => current(state).placed,
    itemIds: (state) => current(state).ids,
    keyedItems: (state) => current(state).keyed,
  };
}
