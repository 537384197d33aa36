import type { PlaylistFile } from '../playlist/types';
import { initialLayout } from './layout';
import type { Point } from './layout';
import { tidyLayout } from './tidyLayout';
import type { NodeSize } from './tidyLayout';

/**
 * Up to this many items open on the circle; more would stand on a circle of radius 30 px
 * per item, far too large to read, and open in the tidy layout instead.
 */
export const CIRCLE_UP_TO = 40;

/**
 * Where the nodes of a play-root first stand when nothing remembers them: the circle for
 * a short playlist, the tidy layout shaped for a view of `aspect` (width over height) for
 * a longer one.
 */
export function openingLayout(doc: PlaylistFile, size: NodeSize, aspect?: number): Map<string, Point> {
  return doc.playlist.length <= CIRCLE_UP_TO ? initialLayout(doc) : tidyLayout(doc, size, aspect);
}
