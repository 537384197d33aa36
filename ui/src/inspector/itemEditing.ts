import type { ItemChanges } from '../editor/operations';
import type { Item } from '../playlist/types';

/** Edits of one item, by id, as the editor's operations take them. */
export interface ItemEditing {
  /** The item as stored now: handlers build on it rather than on what was last drawn. */
  current(): Item | undefined;
  update(changes: ItemChanges): void;
}
