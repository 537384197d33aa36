import {
  Background,
  BackgroundVariant,
  ControlButton,
  Controls,
  EdgeLabelRenderer,
  ReactFlow,
  applyNodeChanges,
  useReactFlow,
  useStore,
  useStoreApi,
} from '@xyflow/react';
import type { NodeChange, NodeMouseHandler, OnNodeDrag } from '@xyflow/react';
import '@xyflow/react/dist/style.css';
import { memo, startTransition, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { DragEvent } from 'react';

import { createItems, moveItems, toggleSelected } from '../editor/groupOperations';
import { createItem, moveItem, select, showOverviewForPartView } from '../editor/operations';
import { useEditor, useEditorStore } from '../editor/useEditor';
import { readDragPayloads } from '../playlist/dragPayload';
import { useCanvasModel } from './canvasModel';
import { ArrowheadDefinitions } from './CanvasEdge';
import type { PlaylistEdgeRecord } from './CanvasEdge';
import { NODE_HEIGHT, NODE_WIDTH, PLAYLIST_NODE_TYPE } from './CanvasNode';
import type { PlaylistNode } from './CanvasNode';
import { CANVAS_ZOOM, boundingBox, fitsAtCanvasZoom, openingViewport, plannedViewMove, wholeViewLimits } from './fit';
import type { Rect, ViewRequest, Viewport } from './fit';
import { EdgeLayer } from './EdgeLayer';
import type { Box } from './edgeGeometry';
import { GestureOverlay } from './GestureOverlay';
import { GroupDragSight } from './groupDrag';
import { DROP_SPACING, restingPlaces } from './gestures';
import { LinkStartContext } from './linkStart';
import { Overview } from './Overview';
import { PlaneNode, SIMPLE_BELOW, SimpleEdges, SimpleViewContext } from './SimpleView';
import { useCanvasGestures } from './useCanvasGestures';

const nodeTypes = { [PLAYLIST_NODE_TYPE]: PlaneNode };

const HINT = 'Drag files from the Library to place them here';

/**
 * The node list as drawn: the document's nodes, except that a node being dragged moves
 * here first and reaches the editor only when the drag ends. Nothing but a move is taken
 * from the toolkit, so no key or gesture can remove or add a node.
 */
function useDrawnNodes(documentNodes: PlaylistNode[], edges: readonly PlaylistEdgeRecord[]) {
  const [drawn, setDrawn] = useState({ from: documentNodes, nodes: documentNodes });
  if (drawn.from !== documentNodes) setDrawn({ from: documentNodes, nodes: documentNodes });
  const nodes = drawn.from === documentNodes ? drawn.nodes : documentNodes;
  const flow = useStoreApi<PlaylistNode>();
  // The node under the pointer, while a drag lasts.
  const grabbed = useRef<string | null>(null);
  // What a group drag's steps bring into sight, and the document's nodes and edges it was made for.
  const groupSight = useRef<{ from: PlaylistNode[]; edges: readonly PlaylistEdgeRecord[]; sight: GroupDragSight } | null>(null);
  const latest = useRef({ documentNodes, nodes, edges });
  useLayoutEffect(() => {
    latest.current = { documentNodes, nodes, edges };
  }, [documentNodes, nodes, edges]);
  const onNodesChange = useCallback(
    (changes: NodeChange<PlaylistNode>[]) => {
      const positions = changes.filter((change) => change.type === 'position');
      if (positions.length === 0) return;
      let shown = positions;
      if (positions.length > 1 && positions.every((change) => change.dragging)) {
        // A step of a group drag: those out of sight keep their node until the drag's last step.
        const { documentNodes: from, nodes: drawnNodes, edges: drawnEdges } = latest.current;
        const made = groupSight.current;
        if (made?.from !== from || made.edges !== drawnEdges || !made.sight.fits(positions)) {
          const drawnAt = new Map(drawnNodes.map((node) => [node.id, node.position]));
          groupSight.current = { from, edges: drawnEdges, sight: new GroupDragSight(positions, drawnAt, drawnEdges) };
        }
        shown = groupSight.current!.sight.step(positions, viewWithMargin(flow.getState()), grabbed.current);
      } else {
        groupSight.current = null;
      }
      // The toolkit draws every node marked as dragged, in view or not: only the grabbed one
      // is marked, so that dragging a selection of thousands draws those in view alone.
      const moves = shown.map((change) => (change.dragging && change.id !== grabbed.current ? { ...change, dragging: false } : change));
      setDrawn((current) => ({ from: current.from, nodes: applyNodeChanges(moves, current.nodes) }));
    },
    [flow],
  );
  const onNodeDragStart: OnNodeDrag<PlaylistNode> = useCallback((_, node) => {
    grabbed.current = node.id;
    groupSight.current = null;
  }, []);
  return { nodes, onNodesChange, onNodeDragStart };
}

/**
 * The part of the plane in view, widened by half the view on each side: a node just beyond
 * the edge of the view is moved too, so a pan during a group drag shows it at its moved place.
 */
function viewWithMargin({ transform, width, height }: { transform: [number, number, number]; width: number; height: number }): Box {
  const [x, y, zoom] = transform;
  const left = -x / zoom;
  const top = -y / zoom;
  const across = width / zoom;
  const down = height / zoom;
  return { left: left - across / 2, top: top - down / 2, right: left + across * 1.5, bottom: top + down * 1.5 };
}

/**
 * The view the plane starts at: the opening view, worked out before the plane is built.
 * Built at the toolkit's default view, the plane would draw the nodes and edges near the
 * origin, then draw the opening ones again once the editor is on the screen; with a long
 * playlist that second pass blocks the window for a good while. When the opening view
 * shows only part of the playlist, the overview is shown too.
 */
function useInitialViewport(
  area: React.RefObject<HTMLElement | null>,
  latestNodes: React.RefObject<readonly PlaylistNode[]>,
): Viewport | null {
  const [viewport, setViewport] = useState<Viewport | null>(null);
  const flow = useStoreApi();
  const store = useEditorStore();
  // Measured before the first paint, the only time the area's first size can be read.
  useLayoutEffect(() => {
    const element = area.current;
    if (viewport !== null || !element) return;
    const size = { width: element.clientWidth, height: element.clientHeight };
    const box = nodesBox(latestNodes.current);
    const first = openingViewport(box, startBox(latestNodes.current), size) ?? { x: 0, y: 0, zoom: 1 };
    if (box !== null && !fitsAtCanvasZoom(box, size)) store.update(showOverviewForPartView);
    // The toolkit takes the plane's first view only once it is built, after its first paint;
    // set in its store now, that paint already shows it.
    flow.setState({ transform: [first.x, first.y, first.zoom] });
    // A transition: the plane of a long playlist is built in short tasks after the editor
    // around it has been drawn, under the canvas's loading sign.
    startTransition(() => setViewport(first));
  }, [area, latestNodes, viewport, flow, store]);
  return viewport;
}

/**
 * The pannable plane with the document's nodes and edges. It is the only part of the
 * editor that redraws while a node is dragged, and then only the dragged node and the
 * edges that touch it. Only what is in view is drawn: a long playlist's circle is far
 * larger than the window, and the view is fitted and focused from the node records, so
 * nothing needs a node that is not drawn.
 */
export const CanvasPlane = memo(function CanvasPlane() {
  const store = useEditorStore();
  const flow = useReactFlow<PlaylistNode, PlaylistEdgeRecord>();
  const area = useRef<HTMLDivElement>(null);
  const model = useCanvasModel();
  const documentNodes = useEditor(model.nodes);
  const edges = useEditor(model.edges);
  const { nodes, onNodesChange, onNodeDragStart } = useDrawnNodes(documentNodes, edges.records);
  // For the fits that run later; a render may be thrown away, so it is taken on commit.
  const latestNodes = useRef(nodes);
  useLayoutEffect(() => {
    latestNodes.current = nodes;
  }, [nodes]);
  const initialViewport = useInitialViewport(area, latestNodes);
  const wholeBox = useMemo(() => nodesBox(documentNodes), [documentNodes]);
  const lowestZoom = useLowestZoom(wholeBox);
  // Dims every link at once, so that selecting changes only the records of the selected item's links.
  const anySelected = useEditor((state) => state.selectedId !== null);
  const [ready, setReady] = useState(false);

  const fit = useCallback(
    (only: readonly PlaylistNode[], request: ViewRequest) => {
      const element = area.current;
      if (!element) return;
      const size = { width: element.clientWidth, height: element.clientHeight };
      const move = plannedViewMove(request, nodesBox(only), size, flow.getViewport(), startBox(only));
      if (move) void flow.setViewport(move.viewport, move.duration > 0 ? { duration: move.duration } : undefined);
    },
    [flow],
  );

  const onInit = useCallback(() => {
    fit(latestNodes.current, 'first view');
    setReady(true);
  }, [fit]);

  const showOverview = useEditor((state) => state.showOverview);
  const focusRequest = useEditor((state) => state.focusRequest);
  useEffect(() => {
    if (!ready || focusRequest === null) return;
    const node = latestNodes.current.find((candidate) => candidate.data.label === focusRequest.id);
    if (node) fit([node], 'focus');
  }, [ready, focusRequest, fit]);

  const zoomToFitNonce = useEditor((state) => state.zoomToFitNonce);
  useEffect(() => {
    if (ready && zoomToFitNonce > 0) fit(latestNodes.current, 'zoom to fit');
  }, [ready, zoomToFitNonce, fit]);

  const onNodeClick: NodeMouseHandler<PlaylistNode> = useCallback(
    (event, node) =>
      store.update((state) =>
        event.shiftKey || event.ctrlKey || event.metaKey ? toggleSelected(state, node.data.label) : select(state, node.data.label),
      ),
    [store],
  );
  // The toolkit drags every selected node along with a selected one, and only the node itself otherwise.
  const onNodeDragStop: OnNodeDrag<PlaylistNode> = useCallback(
    (_, node, dragged) =>
      store.update((state) =>
        dragged.length > 1 ? moveItems(state, restingPlaces(dragged)) : moveItem(state, node.data.label, node.position),
      ),
    [store],
  );

  // Anything dragged over the canvas may be dropped; only a library entry creates an item.
  // The default is always refused, so a file from outside never replaces the page.
  const onDragOver = useCallback((event: DragEvent) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  }, []);
  const onDrop = useCallback(
    (event: DragEvent) => {
      event.preventDefault();
      const payloads = readDragPayloads(event.dataTransfer);
      if (payloads.length === 0) return;
      const at = flow.screenToFlowPosition({ x: event.clientX, y: event.clientY }, { snapToGrid: false });
      store.update((state) =>
        payloads.length === 1 ? createItem(state, payloads[0]!, at) : createItems(state, payloads, at, DROP_SPACING),
      );
    },
    [flow, store],
  );

  const { gesture, startLink, onPaneClick, areaHandlers } = useCanvasGestures(area, latestNodes);
  const simple = useStore((state) => state.transform[2] < SIMPLE_BELOW);

  const empty = nodes.length === 0;
  return (
    <div
      className={anySelected ? 'canvas-panel__dropzone canvas-panel__dropzone--selection' : 'canvas-panel__dropzone'}
      ref={area}
      tabIndex={0}
      onDragOver={onDragOver}
      onDrop={onDrop}
      {...areaHandlers}
    >
      <LinkStartContext.Provider value={startLink}>
        <SimpleViewContext.Provider value={simple}>
          {initialViewport !== null && (
            <ReactFlow<PlaylistNode, PlaylistEdgeRecord>
              defaultViewport={initialViewport}
              nodes={nodes}
              nodeTypes={nodeTypes}
              onNodesChange={onNodesChange}
              onNodeClick={onNodeClick}
              onPaneClick={onPaneClick}
              onNodeDragStart={onNodeDragStart}
              onNodeDragStop={onNodeDragStop}
              onInit={onInit}
              onlyRenderVisibleElements
              minZoom={lowestZoom}
              maxZoom={CANVAS_ZOOM.max}
              panOnScroll
              panOnScrollSpeed={0.5}
              zoomOnScroll={false}
              zoomOnPinch
              zoomOnDoubleClick
              nodesConnectable={false}
              connectOnClick={false}
              elementsSelectable={false}
              edgesFocusable={false}
              edgesReconnectable={false}
              deleteKeyCode={null}
              selectionKeyCode={null}
              multiSelectionKeyCode={null}
              proOptions={{ hideAttribution: true }}
            >
              {/* The toolkit's label layer sits between its edges (there are none) and the nodes. */}
              <EdgeLabelRenderer>
                {simple ? <SimpleEdges edges={edges} nodes={nodes} /> : <EdgeLayer edges={edges} nodes={nodes} />}
              </EdgeLabelRenderer>
              <ArrowheadDefinitions />
              {showOverview && <Overview box={wholeBox} />}
              <Background variant={BackgroundVariant.Dots} gap={20} size={1} color="#91919a" />
              <Controls showFitView={false} showInteractive={false}>
                <ControlButton
                  className="react-flow__controls-fitview"
                  title="Fit View"
                  aria-label="Fit View"
                  onClick={() => fit(latestNodes.current, 'fit button')}
                >
                  <FitIcon />
                </ControlButton>
              </Controls>
            </ReactFlow>
          )}
        </SimpleViewContext.Provider>
      </LinkStartContext.Provider>
      <GestureOverlay gesture={gesture} />
      {empty && <div className="canvas-panel__empty-hint">{HINT}</div>}
      {!ready && (
        <div className="canvas-panel__loading">
          <div className="spinner" />
          <div className="canvas-panel__loading-text">Loading canvas…</div>
        </div>
      )}
    </div>
  );
});

function nodesBox(only: readonly PlaylistNode[]): Rect | null {
  return boundingBox(only.map((node) => ({ ...node.position, width: NODE_WIDTH, height: NODE_HEIGHT })));
}

/** The start item's node, or the first node when no item is the start; null for no nodes. */
function startBox(only: readonly PlaylistNode[]): Rect | null {
  const start = only.find((node) => node.data.isPlayStart) ?? only[0];
  return start ? { ...start.position, width: NODE_WIDTH, height: NODE_HEIGHT } : null;
}

/**
 * How far the author may zoom out: as far as showing every node needs. Taken from the
 * document's nodes, so a drag changes it once, when the node is dropped.
 */
function useLowestZoom(box: Rect | null): number {
  return useStore((state) => wholeViewLimits(box, { width: state.width, height: state.height }).min);
}

function FitIcon() {
  return (
    <svg viewBox="0 0 32 32" aria-hidden="true">
      <path d="M2 11V2h9v4H6v5zM21 2h9v9h-4V6h-5zM30 21v9h-9v-4h5v-5zM11 30H2v-9h4v5h5z" />
    </svg>
  );
}
