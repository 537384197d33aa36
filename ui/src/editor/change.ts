// What one step of the editor changed, said by the operation that took it. Whatever is
// worked out from the state (issues, placed files, the canvas's records) applies these
// steps instead of comparing old and new arrays to find out.

export interface EditorChange {
  /** The revision of the state the step was taken from. */
  readonly from: number;
  /** Keys of items replaced by a new object, each where it stood. */
  readonly replaced: ReadonlySet<string>;
  /** Keys of items added (at the end of the list). */
  readonly added: ReadonlySet<string>;
  /** Keys of items removed. */
  readonly removed: ReadonlySet<string>;
  /** Some item's id may differ, or items came or went. */
  readonly ids: boolean;
  /** Some item's file may differ, or items came or went. */
  readonly files: boolean;
  readonly playStart: boolean;
  /** The media the play-root holds (the scan) may differ: every file's check may come out otherwise. */
  readonly scan: boolean;
  readonly positions: boolean;
  readonly selection: boolean;
  /** Anything else may differ too: take nothing over from before. */
  readonly everything: boolean;
}

export type ChangeReport = Partial<Omit<EditorChange, 'from' | 'everything'>>;

const NONE: ReadonlySet<string> = new Set();

export const NOTHING_CHANGED: EditorChange = {
  from: -1,
  replaced: NONE,
  added: NONE,
  removed: NONE,
  ids: false,
  files: false,
  playStart: false,
  scan: false,
  positions: false,
  selection: false,
  everything: false,
};

export const EVERYTHING_CHANGED: EditorChange = {
  ...NOTHING_CHANGED,
  ids: true,
  files: true,
  playStart: true,
  scan: true,
  positions: true,
  selection: true,
  everything: true,
};

function union(a: ReadonlySet<string>, b: ReadonlySet<string>): ReadonlySet<string> {
  if (a.size === 0) return b;
  if (b.size === 0) return a;
  return new Set([...a, ...b]);
}

const MERGED_KEYS = 4096;

/**
 * The change of `first` followed by `second`: what either touched. A key added then
 * removed is neither; one removed stays removed even if a later step replaced it first.
 */
export function merged(first: EditorChange, second: EditorChange): EditorChange {
  if (first.everything || second.everything) return EVERYTHING_CHANGED;
  if (first === NOTHING_CHANGED) return second;
  // A reader that has not asked for long would take longer applying each key than starting afresh.
  if (first.replaced.size + first.added.size + first.removed.size > MERGED_KEYS) return EVERYTHING_CHANGED;
  const removed = new Set([...first.removed, ...second.removed]);
  const added = new Set([...first.added, ...second.added].filter((key) => !removed.has(key)));
  const replaced = new Set([...union(first.replaced, second.replaced)].filter((key) => !removed.has(key) && !added.has(key)));
  for (const key of first.added) if (second.removed.has(key)) removed.delete(key);
  return {
    from: first.from,
    replaced,
    added,
    removed,
    ids: first.ids || second.ids,
    files: first.files || second.files,
    playStart: first.playStart || second.playStart,
    scan: first.scan || second.scan,
    positions: first.positions || second.positions,
    selection: first.selection || second.selection,
    everything: false,
  };
}

/** Whether the step changed nothing that is worked out from the state. */
export function isNothing(change: EditorChange): boolean {
  return (
    !change.everything &&
    change.replaced.size === 0 &&
    change.added.size === 0 &&
    change.removed.size === 0 &&
    !change.ids &&
    !change.files &&
    !change.playStart &&
    !change.scan &&
    !change.positions &&
    !change.selection
  );
}
