// A library entry on its way to the canvas: what travels, under which private drag type,
// and how both ends write and read it.
import { isMediaKind } from './itemRules';
import type { MediaKind } from './itemRules';

/** What a library entry carries when it is dropped on the canvas. */
export interface DragPayload {
  readonly relativePath: string;
  readonly kind: MediaKind;
}

/** The private drag type a library entry travels under. */
export const BRIVO_ITEM_TYPE = 'application/brivo-item';

/** Puts the payload on a starting drag; the file is copied onto the canvas, never moved. */
export function writeDragPayload(dataTransfer: DataTransfer, payload: DragPayload): void {
  dataTransfer.setData(BRIVO_ITEM_TYPE, JSON.stringify({ relativePath: payload.relativePath, kind: payload.kind }));
  dataTransfer.effectAllowed = 'copy';
}

/**
 * The library entry a drop carries, or null for anything else: plain text, files from
 * outside the application, or a payload that is not what the library writes.
 */
export function readDragPayload(data: Pick<DataTransfer, 'getData'>): DragPayload | null {
  const text = data.getData(BRIVO_ITEM_TYPE);
  if (!text) return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof parsed !== 'object' || parsed === null) return null;
  const { relativePath, kind } = parsed as Record<string, unknown>;
  if (typeof relativePath !== 'string' || !isMediaKind(kind)) return null;
  return { relativePath, kind };
}
