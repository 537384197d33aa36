import type { PlayRootScan } from '../playlist/playRoot';
import type { PlaylistFile } from '../playlist/types';
import { EVERYTHING_CHANGED } from './change';
import type { EditorChange } from './change';
import { initialLayout } from './layout';
import type { Point } from './layout';
import { NOTHING_REMEMBERED, placeRemembered } from './viewMemory';
import type { ViewMemory } from './viewMemory';

export interface FocusRequest {
  readonly id: string;
  /** Differs from every earlier request, so asking twice for one item still counts. */
  readonly nonce: number;
}

export interface EditorState {
  /** The working copy; media_path and authored_with ride along untouched. */
  readonly document: PlaylistFile;
  /** The play-root's media as last scanned: at opening, and again whenever the disk changes (`applyScan`). */
  readonly scan: PlayRootScan;
  /**
   * One key per item of `document.playlist`, index for index: unique even where ids
   * repeat, kept through every edit of the item, never saved. React and the canvas tell
   * items apart by it; the operations themselves stay keyed by id.
   */
  readonly itemKeys: readonly string[];
  /** The number the next new key is made from, so that no key is ever handed out twice. */
  readonly nextKey: number;
  /** Top-left corner of each item's node, by item id. Never saved. */
  readonly positions: ReadonlyMap<string, Point>;
  /** The canvas's overview map is drawn. A view choice, like the positions: never saved in the document. */
  readonly showOverview: boolean;
  /**
   * Whether the overview is shown was remembered with the play-root, or chosen since it
   * opened: the opening view then leaves it as it is.
   */
  readonly overviewChosen: boolean;
  /** The focused item: the one the inspector shows when it is the only one selected. */
  readonly selectedId: string | null;
  /**
   * Every selected item, by id; holds `selectedId` whenever that is set, and is empty when
   * it is not. A click selects one item, so this mostly holds just the focused one.
   */
  readonly selectedIds: ReadonlySet<string>;
  /**
   * The ids of the items the last drop of several files made, in the order they were
   * dropped: while exactly they are selected, that order is theirs (see `orderOfSelection`).
   */
  readonly placedTogether: readonly string[];
  readonly focusRequest: FocusRequest | null;
  /** Edited since loaded or last saved; moving, selecting, focusing and view choices do not count. */
  readonly isDirty: boolean;
  readonly zoomToFitNonce: number;
  /** Set while the save error overlay is shown. */
  readonly saveErrors: readonly string[] | null;
  /** When the "Saved" toast was shown (ms), until it is hidden. */
  readonly toastAt: number | null;
  /**
   * Set while a save that leads out of the editor runs: the editor goes when it answers,
   * so an edit made meanwhile would be neither saved nor kept. Edits are held off.
   */
  readonly busy: boolean;
  /**
   * Set from the moment a save starts (its warnings question included) until it answers,
   * so that Save is shown unavailable meanwhile. The rest of the editor stays usable.
   */
  readonly saving: boolean;
  /**
   * Which version of playlist.brv the document was loaded from or last saved as: a save
   * hands it back so that a change made meanwhile by another program is not overwritten
   * unasked. Null where the host gave none.
   */
  readonly versionStamp: string | null;
  /** Counts the steps taken since the editor opened. */
  readonly revision: number;
  /** What the step that made this state changed, from the state of revision `change.from`. */
  readonly change: EditorChange;
}

export interface OpenPlayRoot {
  readonly scan: PlayRootScan;
  readonly playlist: PlaylistFile;
  readonly versionStamp?: string | null;
}

export const NO_SELECTION: ReadonlySet<string> = new Set();

export function itemKey(n: number): string {
  return `item-${n}`;
}

/**
 * Items `remembered` covers stand where they stood; the others where `layOut` puts them
 * (the circle unless the caller knows better, as the opening does).
 */
export function createEditorState(
  { scan, playlist, versionStamp = null }: OpenPlayRoot,
  remembered: ViewMemory = NOTHING_REMEMBERED,
  layOut: (doc: PlaylistFile) => ReadonlyMap<string, Point> = initialLayout,
): EditorState {
  const count = playlist.playlist.length;
  return {
    document: playlist,
    scan,
    itemKeys: Array.from({ length: count }, (_, i) => itemKey(i)),
    nextKey: count,
    positions: placeRemembered(playlist, layOut(playlist), remembered.positions),
    showOverview: remembered.showOverview,
    overviewChosen: remembered !== NOTHING_REMEMBERED,
    selectedId: null,
    selectedIds: NO_SELECTION,
    placedTogether: [],
    focusRequest: null,
    isDirty: false,
    zoomToFitNonce: 0,
    saveErrors: null,
    toastAt: null,
    busy: false,
    saving: false,
    versionStamp,
    revision: 0,
    change: EVERYTHING_CHANGED,
  };
}
