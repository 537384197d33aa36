// How a play-root looked when the author left it: where the nodes stood and which view aids
// were on. It is kept beside the settings, never in the playlist, so it can be stale or
// damaged: whatever cannot be used is dropped, and the items it does not cover take the
// circle layout.
import type { PlaylistFile } from '../playlist/types';
import type { Point } from './layout';

/** One node as remembered: its item's id and file, so that a renamed id can still be found. */
export interface RememberedPosition extends Point {
  readonly id: string;
  readonly file: string;
}

export interface ViewMemory {
  readonly positions: readonly RememberedPosition[];
  readonly showOverview: boolean;
}

export const NOTHING_REMEMBERED: ViewMemory = { positions: [], showOverview: false };

/** The stored record as the back end keeps it (snake_case, like the files beside it). */
type StoredViewMemory = {
  readonly positions: readonly { id: string; file: string; x: number; y: number }[];
  readonly show_overview: boolean;
};

export type ReadViewMemory = { readonly memory: ViewMemory } | { readonly ignored: string };

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

function rememberedPosition(value: unknown): RememberedPosition | null {
  if (!isRecord(value)) return null;
  const { id, file, x, y } = value;
  if (typeof id !== 'string' || typeof file !== 'string') return null;
  if (typeof x !== 'number' || typeof y !== 'number' || !Number.isFinite(x) || !Number.isFinite(y)) return null;
  return { id, file, x, y };
}

/**
 * The memory the back end answered; null (no file, or one it could not use) is nothing
 * remembered. A record of the wrong shape is ignored whole, with the reason, rather than
 * partly trusted.
 */
export function readViewMemory(stored: unknown): ReadViewMemory {
  if (stored === null || stored === undefined) return { memory: NOTHING_REMEMBERED };
  if (!isRecord(stored)) return { ignored: 'not an object' };
  const { positions = [], show_overview: showOverview = false } = stored;
  if (!Array.isArray(positions)) return { ignored: '"positions" is not a list' };
  if (typeof showOverview !== 'boolean') return { ignored: '"show_overview" is not true or false' };
  const read = positions.map(rememberedPosition);
  const bad = read.findIndex((position) => position === null);
  if (bad >= 0) return { ignored: `position ${bad} is not {id, file, x, y}` };
  return { memory: { positions: read as RememberedPosition[], showOverview } };
}

/** The record to store: every item's node, in playlist order, and the view aids. */
export function storedViewMemory(
  doc: PlaylistFile,
  positions: ReadonlyMap<string, Point>,
  showOverview: boolean,
): StoredViewMemory {
  const seen = new Set<string>();
  const stored: { id: string; file: string; x: number; y: number }[] = [];
  for (const item of doc.playlist) {
    const at = positions.get(item.id);
    // Items sharing an id share one node.
    if (at === undefined || seen.has(item.id)) continue;
    seen.add(item.id);
    stored.push({ id: item.id, file: item.file, x: at.x, y: at.y });
  }
  return { positions: stored, show_overview: showOverview };
}

/**
 * `layout` with each item that is remembered put back where it stood: found by its id,
 * or, when no remembered node has that id (ids are made afresh from file names when the
 * file leaves them out), by its file. A remembered node places at most one item by file,
 * and none that its id already placed.
 */
export function placeRemembered(
  doc: PlaylistFile,
  layout: ReadonlyMap<string, Point>,
  remembered: readonly RememberedPosition[],
): Map<string, Point> {
  const placed = new Map(layout);
  const ids = new Set(doc.playlist.map((item) => item.id));
  const byId = new Map<string, RememberedPosition>();
  const byFile = new Map<string, RememberedPosition[]>();
  for (const position of remembered) {
    if (ids.has(position.id)) {
      if (!byId.has(position.id)) byId.set(position.id, position);
    } else {
      byFile.set(position.file, [...(byFile.get(position.file) ?? []), position]);
    }
  }
  const done = new Set<string>();
  for (const item of doc.playlist) {
    // Items sharing an id share one node.
    if (done.has(item.id)) continue;
    done.add(item.id);
    const position = byId.get(item.id) ?? byFile.get(item.file)?.shift();
    if (position !== undefined) placed.set(item.id, { x: position.x, y: position.y });
  }
  return placed;
}
