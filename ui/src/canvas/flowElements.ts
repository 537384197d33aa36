// The canvas's node and edge records, built from the document. A record that has not
// changed is handed back as the very object built last time: the drawing toolkit then
// skips it, so selecting a node or ending a drag redraws two nodes, not five hundred.
import type { KeyedItem } from '../editor/derived';
import type { Point } from '../editor/layout';
import { isReversePaired } from '../playlist/itemRules';
import type { PlaylistEdgeRecord } from './CanvasEdge';
import { PLAYLIST_EDGE_TYPE } from './CanvasEdge';
import type { PlaylistNode, PlaylistNodeData } from './CanvasNode';
import { NODE_ANCHORS, NODE_HEIGHT, NODE_WIDTH, PLAYLIST_NODE_TYPE } from './CanvasNode';
import { buildEdges } from './edges';

export interface NodeSources {
  readonly items: readonly KeyedItem[];
  readonly playStart: string;
  readonly positions: ReadonlyMap<string, Point>;
  readonly selectedId: string | null;
  mediaUrl(file: string): string;
  /** Where items without a position stand; asked only when one lacks a position. */
  initialLayout(): ReadonlyMap<string, Point>;
}

const ORIGIN: Point = { x: 0, y: 0 };

function sameData(a: PlaylistNodeData, b: PlaylistNodeData): boolean {
  return (
    a.label === b.label &&
    a.itemType === b.itemType &&
    a.mediaSrc === b.mediaSrc &&
    a.isPlayStart === b.isPlayStart &&
    a.isReversePaired === b.isReversePaired &&
    a.isSelected === b.isSelected
  );
}

/**
 * One node per item, in document order (a later node is drawn above an earlier one),
 * identified by the item's key. Each node carries its size and anchors, so the toolkit
 * draws edges without measuring anything.
 */
export function buildNodes(sources: NodeSources, previous: readonly PlaylistNode[]): PlaylistNode[] {
  const before = new Map(previous.map((node) => [node.id, node]));
  let fallback: ReadonlyMap<string, Point> | null = null;
  return sources.items.map(({ key, item }) => {
    let position = sources.positions.get(item.id);
    if (!position) {
      fallback ??= sources.initialLayout();
      position = fallback.get(item.id) ?? ORIGIN;
    }
    const data: PlaylistNodeData = {
      label: item.id,
      itemType: item.type,
      mediaSrc: sources.mediaUrl(item.file),
      isPlayStart: item.id === sources.playStart,
      isReversePaired: isReversePaired(item),
      isSelected: item.id === sources.selectedId,
    };
    const old = before.get(key);
    if (old && old.position.x === position.x && old.position.y === position.y && sameData(old.data, data)) return old;
    return {
      id: key,
      type: PLAYLIST_NODE_TYPE,
      position,
      data: old && sameData(old.data, data) ? old.data : data,
      width: NODE_WIDTH,
      height: NODE_HEIGHT,
      measured: { width: NODE_WIDTH, height: NODE_HEIGHT },
      handles: NODE_ANCHORS,
    };
  });
}

/**
 * The edges of the document between the items' nodes. Ids are those of the document
 * ("next-a", "serial-a-0"); where repeated ids would make two alike, the later one gets
 * a number, as the toolkit needs them unique. An edge into or out of an item carrying
 * `selectedId` is marked linked; the others stay as they are (the canvas dims them as a
 * whole), so a new selection changes only the records of the edges it touches.
 */
export function buildFlowEdges(
  items: readonly KeyedItem[],
  selectedId: string | null,
  previous: readonly PlaylistEdgeRecord[],
): PlaylistEdgeRecord[] {
  const before = new Map(previous.map((edge) => [edge.id, edge]));
  const taken = new Set<string>();
  return buildEdges(items.map(({ item }) => item)).map((edge) => {
    let id = edge.id;
    for (let n = 2; taken.has(id); n++) id = `${edge.id}~${n}`;
    taken.add(id);
    const from = items[edge.source]!;
    const to = items[edge.target]!;
    const source = from.key;
    const target = to.key;
    const linked = selectedId !== null && (from.item.id === selectedId || to.item.id === selectedId);
    const old = before.get(id);
    if (
      old?.data &&
      old.source === source &&
      old.target === target &&
      old.data.kind === edge.kind &&
      old.data.label === edge.label &&
      old.data.bend === edge.bend &&
      old.data.linked === linked
    ) {
      return old;
    }
    return {
      id,
      type: PLAYLIST_EDGE_TYPE,
      source,
      target,
      data: { kind: edge.kind, label: edge.label, bend: edge.bend, linked },
      selectable: false,
      focusable: false,
    };
  });
}
