import { traversalOrder } from '../playlist/references';
import type { PlaylistFile } from '../playlist/types';
import { wirePlaylist } from '../playlist/wire';

/**
 * What a save sends: the document with its items in traversal order, every
 * item exactly once, keys in file order. The editor's own document keeps its
 * order.
 */
export function playlistForSave(doc: PlaylistFile): PlaylistFile {
  return wirePlaylist({ ...doc, playlist: traversalOrder(doc) });
}
