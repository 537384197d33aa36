import type { DragPayload } from '../editor/state';

/** The private drag type under which a library row hands its file to the canvas. */
export const LIBRARY_DRAG_TYPE = 'application/brivo-item';

/** Puts the payload on a starting drag; the file is copied onto the canvas, never moved. */
export function startLibraryDrag(dataTransfer: DataTransfer, payload: DragPayload): void {
  dataTransfer.setData(LIBRARY_DRAG_TYPE, JSON.stringify({ relativePath: payload.relativePath, kind: payload.kind }));
  dataTransfer.effectAllowed = 'copy';
}
