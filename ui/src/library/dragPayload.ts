import { BRIVO_ITEM_TYPE } from '../canvas/dragPayload';
import type { DragPayload } from '../editor/state';

/** Puts the payload on a starting drag; the file is copied onto the canvas, never moved. */
export function startLibraryDrag(dataTransfer: DataTransfer, payload: DragPayload): void {
  dataTransfer.setData(BRIVO_ITEM_TYPE, JSON.stringify({ relativePath: payload.relativePath, kind: payload.kind }));
  dataTransfer.effectAllowed = 'copy';
}
