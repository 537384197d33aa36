// elkjs rather than @dagrejs/dagre: dagre is far smaller (49 KB against 1.6 MB minified),
// but its ranking recurses once per item along a chain and overflows the script stack on a
// 2,000-item playlist; elkjs lays that out in about 2 s, is deterministic (fixed seed) and
// is kept by the Eclipse layout project. Its bundled build runs without a worker, so the UI
// stays one script.
import ELK from 'elkjs/lib/elk.bundled.js';
import type { ElkExtendedEdge, ElkNode } from 'elkjs/lib/elk-api';

import { makeResolver } from '../playlist/references';
import type { PlaylistFile } from '../playlist/types';
import type { Point } from './layout';

export interface NodeSize {
  readonly width: number;
  readonly height: number;
}

const NODE_GAP = 40;
const LAYER_GAP = 60;
/** Between the block reached from the start and the block of everything else. */
const BLOCK_GAP = 160;
/**
 * Above this many items the layers are counted from the start (instead of balanced) and
 * crossings get one sweep, which keeps 2,000 items to a few seconds.
 */
const THOROUGH_UP_TO = 300;

const UNSEEN = -1;
const MAIN = 0;
const REST = 1;

// Made on the first tidy: most editing sessions never ask for one, and the layout engine's
// set-up would otherwise run on every start.
let elk: InstanceType<typeof ELK> | null = null;

interface Graph {
  /** Unique ids in list order: items sharing an id share one place. */
  readonly ids: readonly string[];
  /** For each id's index, the indices it leads to: `next` first, then serial triggers. */
  readonly successors: readonly (readonly number[])[];
}

function linkGraph(doc: PlaylistFile): Graph {
  const ids: string[] = [];
  const indexOf = new Map<string, number>();
  for (const item of doc.playlist) {
    if (!indexOf.has(item.id)) {
      indexOf.set(item.id, ids.length);
      ids.push(item.id);
    }
  }
  const resolve = makeResolver(doc.playlist);
  const successors = ids.map(() => [] as number[]);
  for (const item of doc.playlist) {
    const from = indexOf.get(item.id)!;
    const refs = [...(item.next ? [item.next] : []), ...item.serial_triggers.map((trigger) => trigger.jump_to)];
    for (const ref of refs) {
      const at = resolve(ref);
      if (at < 0) continue;
      const to = indexOf.get(doc.playlist[at]!.id)!;
      if (to !== from && !successors[from]!.includes(to)) successors[from]!.push(to);
    }
  }
  return { ids, successors };
}

/**
 * Depth-first from `root` over nodes in no block yet, putting them in `blockId`; answers
 * the links that do not close a loop. Left out, the loops leave an acyclic graph whose
 * layers put every kept link downwards, and the layout never threads a link back up
 * through every layer. Iterative, since a chain may be thousands of items long.
 */
function walkForward(
  graph: Graph,
  root: number,
  blockOf: number[],
  blockId: number,
  block: number[],
): [number, number][] {
  const kept: [number, number][] = [];
  const onPath = new Set<number>([root]);
  const stack: [node: number, next: number][] = [[root, 0]];
  blockOf[root] = blockId;
  block.push(root);
  while (stack.length > 0) {
    const top = stack[stack.length - 1]!;
    const [node, at] = top;
    const targets = graph.successors[node]!;
    if (at === targets.length) {
      onPath.delete(node);
      stack.pop();
      continue;
    }
    top[1] = at + 1;
    const to = targets[at]!;
    if (onPath.has(to)) continue;
    if (blockOf[to] !== UNSEEN) {
      // Reached earlier; within the same block it is a cross or forward link and kept.
      if (blockOf[to] === blockId) kept.push([node, to]);
      continue;
    }
    kept.push([node, to]);
    blockOf[to] = blockId;
    block.push(to);
    onPath.add(to);
    stack.push([to, 0]);
  }
  return kept;
}

interface Block {
  readonly nodes: readonly number[];
  readonly links: readonly [number, number][];
}

async function layOut(block: Block, size: NodeSize): Promise<Map<number, Point>> {
  const children: ElkNode[] = block.nodes.map((node) => ({ id: `n${node}`, width: size.width, height: size.height }));
  const edges: ElkExtendedEdge[] = block.links.map(([from, to], at) => ({
    id: `e${at}`,
    sources: [`n${from}`],
    targets: [`n${to}`],
  }));
  elk ??= new ELK();
  const root = await elk.layout({
    id: 'root',
    layoutOptions: {
      'elk.algorithm': 'layered',
      'elk.direction': 'DOWN',
      'elk.spacing.nodeNode': String(NODE_GAP),
      'elk.layered.spacing.nodeNodeBetweenLayers': String(LAYER_GAP),
      'elk.layered.considerModelOrder.strategy': 'NODES_AND_EDGES',
      ...(block.nodes.length > THOROUGH_UP_TO
        ? { 'elk.layered.thoroughness': '1', 'elk.layered.layering.strategy': 'LONGEST_PATH_SOURCE' }
        : {}),
      'elk.padding': '[top=0,left=0,bottom=0,right=0]',
    },
    children,
    edges,
  });
  const placed = new Map<number, Point>();
  for (const child of root.children ?? []) placed.set(Number(child.id.slice(1)), { x: child.x ?? 0, y: child.y ?? 0 });
  return placed;
}

/**
 * Top-left corners, by item id, for every item: the items reached from `play_start` along
 * `next` and serial triggers in layers from the start downwards, so that a link leaves the
 * bottom of its source towards the top of a lower target; links that close a loop run back
 * up. Everything not reached stands in a block of its own to the right, laid out the same
 * way. Same document, same places.
 */
export async function tidyLayout(doc: PlaylistFile, size: NodeSize): Promise<Map<string, Point>> {
  const graph = linkGraph(doc);
  const blockOf = graph.ids.map(() => UNSEEN);
  const startAt = makeResolver(doc.playlist)(doc.play_start);
  const reached: number[] = [];
  const reachedLinks =
    startAt < 0 ? [] : walkForward(graph, graph.ids.indexOf(doc.playlist[startAt]!.id), blockOf, MAIN, reached);
  const rest: number[] = [];
  const restLinks: [number, number][] = [];
  graph.ids.forEach((_, node) => {
    if (blockOf[node] === UNSEEN) restLinks.push(...walkForward(graph, node, blockOf, REST, rest));
  });

  const positions = new Map<string, Point>();
  const main = await layOut({ nodes: reached, links: reachedLinks }, size);
  let right = 0;
  for (const [node, at] of main) {
    positions.set(graph.ids[node]!, at);
    right = Math.max(right, at.x + size.width);
  }
  if (rest.length > 0) {
    const offset = main.size > 0 ? right + BLOCK_GAP : 0;
    for (const [node, at] of await layOut({ nodes: rest, links: restLinks }, size)) {
      positions.set(graph.ids[node]!, { x: at.x + offset, y: at.y });
    }
  }
  return positions;
}
