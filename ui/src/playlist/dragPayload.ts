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
 * Puts several entries on a starting drag. The first rides in the single entry's keys, so
 * the payload still reads as that entry to a reader that knows only one; `items` holds
 * them all, in order. One entry is written exactly as `writeDragPayload` writes it.
 */
export function writeDragPayloads(dataTransfer: DataTransfer, payloads: readonly DragPayload[]): void {
  const [first] = payloads;
  if (!first) return;
  if (payloads.length === 1) {
    writeDragPayload(dataTransfer, first);
    return;
  }
  const items = payloads.map(({ relativePath, kind }) => ({ relativePath, kind }));
  dataTransfer.setData(BRIVO_ITEM_TYPE, JSON.stringify({ relativePath: first.relativePath, kind: first.kind, items }));
  dataTransfer.effectAllowed = 'copy';
}

function parsePayload(value: unknown): DragPayload | null {
  if (typeof value !== 'object' || value === null) return null;
  const { relativePath, kind } = value as Record<string, unknown>;
  if (typeof relativePath !== 'string' || !isMediaKind(kind)) return null;
  return { relativePath, kind };
}

function parsed(data: Pick<DataTransfer, 'getData'>): unknown {
  const text = data.getData(BRIVO_ITEM_TYPE);
  if (!text) return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

/**
 * The library entry a drop carries, or null for anything else: plain text, files from
 * outside the application, or a payload that is not what the library writes.
 */
export function readDragPayload(data: Pick<DataTransfer, 'getData'>): DragPayload | null {
  return parsePayload(parsed(data));
}

/**
 * Every library entry a drop carries, in order: one for a single entry, all of `items` for
 * several, none for anything else. A list with one entry that is not what the library
 * writes is refused whole, as a single bad payload is.
 */
export function readDragPayloads(data: Pick<DataTransfer, 'getData'>): DragPayload[] {
  const value = parsed(data);
  const single = parsePayload(value);
  if (!single) return [];
  const { items } = value as Record<string, unknown>;
  if (items === undefined) return [single];
  if (!Array.isArray(items) || items.length === 0) return [];
  const all = items.map(parsePayload);
  return all.every((each) => each !== null) ? all : [];
}
