import { useStore } from '@xyflow/react';
import type { ReactFlowState } from '@xyflow/react';
import { memo, useCallback } from 'react';

import { useRebuilt } from '../state/useRebuilt';
import { CanvasEdge, EdgeLabel, useViewWindow, ViewWindowContext } from './CanvasEdge';
import type { PlaylistNode } from './CanvasNode';
import { boxesMeet } from './edgeGeometry';
import { NOTHING_PLACED, placeEdges } from './edgePlacement';
import type { Placed, PlacedEdge } from './edgePlacement';
import type { EdgeList } from './flowElements';

const sameList = <T,>(a: readonly T[], b: readonly T[]) => a.length === b.length && a.every((each, at) => each === b[at]);

/**
 * The links and their labels, drawn by the canvas itself inside the toolkit's plane rather
 * than handed to the toolkit as its edges. The toolkit would adopt every edge into its store on each
 * change and wake each drawn edge to look itself up again; here an edit redraws the edges
 * whose records it changed, and a dragged node the edges that touch it. As with the
 * nodes, only the edges in view are drawn: this layer is drawn again only when that set
 * changes, which a pan does seldom.
 */
export function EdgeLayer({ edges, nodes }: { edges: EdgeList; nodes: readonly PlaylistNode[] }) {
  const placed = useRebuilt((previous: Placed) => placeEdges(edges, nodes, previous), [edges, nodes], NOTHING_PLACED);
  const inView = useStore(useCallback((state: ReactFlowState) => runsInView(placed.placed, state), [placed]), sameRuns);
  const window = useViewWindow();
  const { area } = placed;
  return (
    <>
      <svg
        className="canvas-panel__edges"
        aria-hidden="true"
        style={{ left: area.left, top: area.top, width: area.right - area.left, height: area.bottom - area.top }}
        viewBox={`${area.left} ${area.top} ${area.right - area.left} ${area.bottom - area.top}`}
      >
        <ViewWindowContext.Provider value={window}>
          {inView.map((run) => (
            <EdgeRun key={run.at} edges={run.edges} />
          ))}
        </ViewWindowContext.Provider>
      </svg>
      <div className="canvas-panel__edge-labels">
        {inView.map((run) => (
          <LabelRun key={run.at} edges={run.edges} />
        ))}
      </div>
    </>
  );
}

/**
 * Edges go in runs by their source node, this many nodes to a run, and each run redraws
 * on its own: a redraw of the layer compares a few dozen runs, only a run holding a
 * changed edge compares its edges one by one, and an edge stays in its run while the
 * view moves, so a pan never draws an edge anew that stays in view. Runs go by node, not
 * by the edge's place in the list, so that an edit adding or taking away links (linking a
 * whole selection adds thousands) leaves every other edge in the run it was drawn in
 * rather than moving most of them to another run, which would draw them all anew.
 */
const RUN_LENGTH = 64;

interface EdgeRunInView {
  /** The run's number: its edges' source nodes' places in the node list, divided by RUN_LENGTH. */
  readonly at: number;
  readonly edges: readonly PlacedEdge[];
}

const sameRuns = (a: readonly EdgeRunInView[], b: readonly EdgeRunInView[]) =>
  a.length === b.length && a.every((run, at) => run.at === b[at]!.at && sameList(run.edges, b[at]!.edges));

const EdgeRun = memo(
  function EdgeRun({ edges }: { edges: readonly PlacedEdge[] }) {
    return edges.map(({ edge, from, to }) => <CanvasEdge key={edge.id} edge={edge} from={from} to={to} />);
  },
  (before, after) => sameList(before.edges, after.edges),
);

const LabelRun = memo(
  function LabelRun({ edges }: { edges: readonly PlacedEdge[] }) {
    return edges.map(({ edge, from, to }) =>
      edge.data?.label == null ? null : <EdgeLabel key={edge.id} edge={edge} from={from} to={to} />,
    );
  },
  (before, after) => sameList(before.edges, after.edges),
);

/** The edges whose box meets the view, in their runs; none before the canvas has a size. */
function runsInView(placed: readonly (PlacedEdge | null)[], { transform, width, height }: ReactFlowState): EdgeRunInView[] {
  if (width === 0 || height === 0) return [];
  const [x, y, zoom] = transform;
  const view = { left: -x / zoom, top: -y / zoom, right: (width - x) / zoom, bottom: (height - y) / zoom };
  const runs: EdgeRunInView[] = [];
  let run: PlacedEdge[] = [];
  let at = -1;
  // Edges are listed source by source, so a run's edges stand together.
  for (const edge of placed) {
    if (edge === null || !boxesMeet(edge, view)) continue;
    const runAt = Math.floor(edge.sourceAt / RUN_LENGTH);
    if (runAt !== at && run.length > 0) {
      runs.push({ at, edges: run });
      run = [];
    }
    at = runAt;
    run.push(edge);
  }
  if (run.length > 0) runs.push({ at, edges: run });
  return runs;
}
