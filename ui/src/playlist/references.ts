import type { Item, PlaylistFile } from './types';

/**
 * The editor's base name: the text after the last "/" or "\". Unlike the back
 * end it does not skip trailing separators or "." components, so "videos/"
 * gives the empty text.
 */
export function editorBaseName(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return path.slice(cut + 1);
}

/** Gives the list index of the item a reference names, or -1. */
export type Resolver = (ref: string) => number;

/**
 * Reference resolution over one item list: the first item whose id equals the
 * text, else the first whose file's base name does; exact, case-sensitive.
 * Indexed so that walking a long chain stays linear.
 */
export function makeResolver(items: readonly Item[]): Resolver {
  const byId = new Map<string, number>();
  const byBaseName = new Map<string, number>();
  items.forEach((item, at) => {
    if (!byId.has(item.id)) byId.set(item.id, at);
    const base = editorBaseName(item.file);
    if (!byBaseName.has(base)) byBaseName.set(base, at);
  });
  return (ref) => byId.get(ref) ?? byBaseName.get(ref) ?? -1;
}

/** One-off resolution to a list index or -1; use `makeResolver` for many references. */
export function resolveIndex(items: readonly Item[], ref: string): number {
  const byId = items.findIndex((item) => item.id === ref);
  return byId >= 0 ? byId : items.findIndex((item) => editorBaseName(item.file) === ref);
}

function successorIndex(resolve: Resolver, item: Item): number {
  // An empty `next` means no `next` in the editor.
  const viaNext = item.next ? resolve(item.next) : -1;
  if (viaNext >= 0) return viaNext;
  const first = item.serial_triggers[0];
  return first ? resolve(first.jump_to) : -1;
}

/**
 * Items in the order they play: from the start item along `next` (or, when
 * that leads nowhere, the first serial trigger) until a dead end or an id seen
 * before, then every item not reached, in list order.
 *
 * Works on list places rather than ids so that every item comes out exactly
 * once even when ids repeat, since a save must send all of them. Of items
 * sharing an id, the walk follows the first.
 */
export function traversalOrder(doc: PlaylistFile): Item[] {
  const items = doc.playlist;
  const resolve = makeResolver(items);
  const order: Item[] = [];
  const reached = new Set<number>();
  const visitedIds = new Set<string>();
  for (let at = resolve(doc.play_start); at >= 0; ) {
    const item = items[at]!;
    if (visitedIds.has(item.id)) break;
    order.push(item);
    reached.add(at);
    visitedIds.add(item.id);
    at = successorIndex(resolve, item);
  }
  items.forEach((item, at) => {
    if (!reached.has(at)) order.push(item);
  });
  return order;
}
