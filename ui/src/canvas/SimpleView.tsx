// Far out, a node is a few pixels across and a link a hairline: the plane then draws each
// node as a plain box and every link as one stroke of a single path. Drawing 2,000 nodes
// with their pictures and labels, and 2,400 links with arrowheads and gradients, at once
// (as fitting a long playlist whole asks) takes seconds; boxes and one path take a frame.
import type { NodeProps } from '@xyflow/react';
import { createContext, memo, useContext, useMemo } from 'react';

import { CanvasNode, arrivingPoint, leavingPoint } from './CanvasNode';
import type { PlaylistNode } from './CanvasNode';
import type { EdgeList } from './flowElements';

/** Below this zoom the plane draws boxes: a node is under 27 px across and its text unreadable. */
export const SIMPLE_BELOW = 0.2;

/** Set while the plane is zoomed out below `SIMPLE_BELOW`. */
export const SimpleViewContext = createContext(false);

/**
 * The plane's one node type: the full node, or far out a plain box. The choice is made
 * inside the node, not by giving the toolkit another node type: a changed type makes the
 * toolkit measure each node again, one store update per node, which for 2,000 nodes
 * takes many seconds.
 */
export const PlaneNode = memo(function PlaneNode(props: NodeProps<PlaylistNode>) {
  const simple = useContext(SimpleViewContext);
  if (!simple) return <CanvasNode {...props} />;
  const { data } = props;
  const kind = data.isSelected ? ' canvas-panel__box--selected' : data.isPlayStart ? ' canvas-panel__box--start' : '';
  return <div className={`canvas-panel__box${kind}`} title={data.label} />;
});

/** Every link as a straight stroke from its source's bottom to its target's top, in one path. */
export const SimpleEdges = memo(function SimpleEdges({ edges, nodes }: { edges: EdgeList; nodes: readonly PlaylistNode[] }) {
  const path = useMemo(() => {
    const at = new Map(nodes.map((node) => [node.id, node.position]));
    const strokes: string[] = [];
    for (const edge of edges.records) {
      const from = at.get(edge.source);
      const to = at.get(edge.target);
      if (!from || !to) continue;
      const a = leavingPoint(from);
      const b = arrivingPoint(to);
      strokes.push(`M${a.x} ${a.y}L${b.x} ${b.y}`);
    }
    return strokes.join('');
  }, [edges, nodes]);
  return (
    <svg className="canvas-panel__simple-edges" aria-hidden="true">
      <path d={path} vectorEffect="non-scaling-stroke" />
    </svg>
  );
});
