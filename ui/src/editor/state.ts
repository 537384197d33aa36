import type { MediaKind, PlaylistFile } from '../playlist/types';
import type { Point } from './layout';
import { initialLayout } from './layout';
import type { ScanPaths } from './liveCheck';

export interface FocusRequest {
  readonly id: string;
  /** Differs from every earlier request, so asking twice for one item still counts. */
  readonly nonce: number;
}

/** What a library entry carries when it is dropped on the canvas. */
export interface DragPayload {
  readonly relativePath: string;
  readonly kind: MediaKind;
}

export interface EditorState {
  /** The working copy; media_path and authored_with ride along untouched. */
  readonly document: PlaylistFile;
  /** The scan taken when the play-root was opened; never refreshed. */
  readonly scan: ScanPaths;
  /** Top-left corner of each item's node, by item id. Never saved. */
  readonly positions: ReadonlyMap<string, Point>;
  readonly selectedId: string | null;
  readonly focusRequest: FocusRequest | null;
  /** Edited since loaded or last saved; moving, selecting and focusing do not count. */
  readonly isDirty: boolean;
  readonly zoomToFitNonce: number;
  /** Set while the save error overlay is shown. */
  readonly saveErrors: readonly string[] | null;
  /** When the "Saved" toast was shown (ms), until it is hidden. */
  readonly toastAt: number | null;
}

export interface OpenPlayRoot {
  readonly scan: ScanPaths;
  readonly playlist: PlaylistFile;
}

export function createEditorState({ scan, playlist }: OpenPlayRoot): EditorState {
  return {
    document: playlist,
    scan,
    positions: initialLayout(playlist),
    selectedId: null,
    focusRequest: null,
    isDirty: false,
    zoomToFitNonce: 0,
    saveErrors: null,
    toastAt: null,
  };
}
