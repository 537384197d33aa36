import type { DragPayload } from '../editor/state';

/** The private drag type a library entry travels under. */
export const BRIVO_ITEM_TYPE = 'application/brivo-item';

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
  if (typeof relativePath !== 'string' || (kind !== 'video' && kind !== 'image')) return null;
  return { relativePath, kind };
}
