import { useStore } from '@xyflow/react';
import type { Edge, ReactFlowState } from '@xyflow/react';
import { createContext, memo, useContext, useMemo } from 'react';

import type { Point } from '../editor/layout';
import { arrivingPoint, leavingPoint } from './CanvasNode';
import { boxesMeet, dashedStretches, edgeGeometry, piecePath, viewWindow } from './edgeGeometry';
import type { Box, DashedStretch, Piece } from './edgeGeometry';
import type { EdgeKind } from './edges';
import { useTakenEdgeMark } from './marks';

export interface PlaylistEdgeData extends Record<string, unknown> {
  readonly kind: EdgeKind;
  readonly label: string | null;
  /** Signed distance of the curve's control point from the straight line; see `PlaylistEdge.bend`. */
  readonly bend: number;
  /** The edge comes from or goes to the selected item. */
  readonly linked: boolean;
}

export const PLAYLIST_EDGE_TYPE = 'playlistLink';

export type PlaylistEdgeRecord = Edge<PlaylistEdgeData, typeof PLAYLIST_EDGE_TYPE>;

export const arrowheadId = (kind: EdgeKind) => `canvas-arrowhead-${kind}`;

export const gradientId = (edgeId: string) => `edge-gradient-${edgeId}`;

/**
 * A reference to an element of the page by id, for a paint or marker property. Ids are
 * item ids and may hold any character, so the reference is a quoted CSS string in which
 * only quotes, backslashes and line breaks are escaped. The id is not percent-encoded:
 * WebKit takes the text after "#" as it stands, so "%20" would not match a blank.
 */
export function localReference(id: string): string {
  const quoted = id.replace(/["\\]/g, '\\$&').replace(/[\n\r\f]/g, (c) => `\\${c.charCodeAt(0).toString(16)} `);
  return `url("#${quoted}")`;
}

interface CanvasEdgeProps {
  readonly edge: PlaylistEdgeRecord;
  /** Where the source and target nodes stand (their top left corners). */
  readonly from: Point;
  readonly to: Point;
}

/**
 * A link between two items: two pieces, one gradient from source to target laid in canvas
 * coordinates and the arrowhead at the end of the first piece (its label is drawn apart, see
 * EdgeLabel). It leaves 3 units below the source node and arrives 3 above the target node.
 */
function CanvasEdgeView({ edge, from, to }: CanvasEdgeProps) {
  const { id, data } = edge;
  // The playback simulator's flash on the arrow it just took; 0 while it is closed.
  const taken = useTakenEdgeMark({
    kind: data?.kind ?? '',
    source: edge.source,
    target: edge.target,
    label: data?.label ?? null,
  });
  if (!data) return null;
  const source = leavingPoint(from);
  const target = arrivingPoint(to);
  const { first, second, firstPiece, secondPiece } = edgeGeometry(source, target, data.bend);
  const gradient = gradientId(id);
  const stroke = localReference(gradient);
  const arrowhead = localReference(arrowheadId(data.kind));
  const pieceClass = `canvas-edge__piece canvas-edge__piece--${data.kind}`;
  const linked = data.linked ? ' canvas-edge--linked' : '';
  return (
    <>
      <g className={`canvas-edge${linked}`}>
        <defs>
          <linearGradient id={gradient} gradientUnits="userSpaceOnUse" x1={source.x} y1={source.y} x2={target.x} y2={target.y}>
            <stop offset="0%" className={`canvas-edge__start canvas-edge__start--${data.kind}`} />
            <stop offset="100%" className={`canvas-edge__end canvas-edge__end--${data.kind}`} />
          </linearGradient>
        </defs>
        {data.kind === 'serial' ? (
          <>
            <DashedPiece piece={first} className={pieceClass} stroke={stroke} markerEnd={arrowhead} />
            <DashedPiece piece={second} className={pieceClass} stroke={stroke} />
          </>
        ) : (
          <>
            <path className={pieceClass} d={firstPiece} stroke={stroke} markerEnd={arrowhead} />
            <path className={pieceClass} d={secondPiece} stroke={stroke} />
          </>
        )}
      </g>
      {taken > 0 && <path key={taken} className="simulator-edge-taken" d={`${firstPiece} ${secondPiece}`} />}
    </>
  );
}

export const CanvasEdge = memo(CanvasEdgeView);

/**
 * An edge's label, in the label layer above all edges and under the nodes, centred on the
 * middle of its curve. It is placed by its margins in the layer's one grid cell rather than
 * positioned or moved: a browser looks through every positioned or transformed element
 * under the pointer after each frame, and a long playlist's hundreds of labels made that
 * cost more than the edit.
 */
export const EdgeLabel = memo(function EdgeLabel({ edge, from, to }: CanvasEdgeProps) {
  const { data } = edge;
  if (!data || data.label === null) return null;
  const { labelAt } = edgeGeometry(leavingPoint(from), arrivingPoint(to), data.bend);
  return (
    <div className="canvas-edge-label__place" style={{ marginLeft: labelAt.x, marginTop: labelAt.y }}>
      <div className={`canvas-edge-label${data.linked ? ' canvas-edge-label--linked' : ''}`}>{data.label}</div>
    </div>
  );
});

interface PieceLook {
  readonly className: string;
  readonly stroke: string;
  readonly markerEnd?: string | undefined;
}

/** A dashed piece; a long one is cut into stretches, of which only those near the view are drawn. */
function DashedPiece({ piece, ...look }: { piece: Piece } & PieceLook) {
  const stretches = dashedStretches(piece);
  if (stretches.length === 1) return <path className={look.className} d={piecePath(piece)} stroke={look.stroke} markerEnd={look.markerEnd} />;
  return <StretchesNearView stretches={stretches} {...look} />;
}

// As text, so that the drawing toolkit's store tells a change by comparing two strings.
const windowKey = (state: ReactFlowState) => {
  if (state.width === 0 || state.height === 0) return '';
  const { left, top, right, bottom } = viewWindow(state.transform, state.width, state.height);
  return `${left} ${top} ${right} ${bottom}`;
};

/**
 * The view window (see viewWindow), redrawing its user only when it moves; null before the
 * canvas has a size. Taken once by the edge layer and handed to every edge through
 * ViewWindowContext, rather than looked up by each of them at every step of a pan.
 */
export function useViewWindow(): Box | null {
  const key = useStore(windowKey);
  return useMemo(() => {
    if (key === '') return null;
    const [left, top, right, bottom] = key.split(' ').map(Number) as [number, number, number, number];
    return { left, top, right, bottom };
  }, [key]);
}

export const ViewWindowContext = createContext<Box | null>(null);

function StretchesNearView({ stretches, className, stroke, markerEnd }: { stretches: DashedStretch[] } & PieceLook) {
  const near = useContext(ViewWindowContext);
  if (near === null) return null;
  const last = stretches.length - 1;
  return stretches.map(({ piece, dashOffset, box }, index) =>
    boxesMeet(box, near) ? (
      <path
        key={index}
        className={className}
        d={piecePath(piece)}
        stroke={stroke}
        strokeDashoffset={dashOffset || undefined}
        markerEnd={index === last ? markerEnd : undefined}
      />
    ) : null,
  );
}

/**
 * The two arrowheads every edge refers to, one per kind: a closed triangle in the kind's
 * end colour, sized with the stroke (12.5 stroke widths square, the triangle 5 by 8 of a
 * 20-unit box), its tip on the end of the piece it is attached to.
 */
export function ArrowheadDefinitions() {
  return (
    <svg className="canvas-panel__arrowheads" aria-hidden="true">
      <defs>
        {(['next', 'serial'] as const).map((kind) => (
          <marker
            key={kind}
            id={arrowheadId(kind)}
            className={`canvas-edge__arrowhead canvas-edge__arrowhead--${kind}`}
            viewBox="-10 -10 20 20"
            markerUnits="strokeWidth"
            markerWidth="12.5"
            markerHeight="12.5"
            refX="0"
            refY="0"
            orient="auto"
          >
            <polyline points="-5,-4 0,0 -5,4 -5,-4" />
          </marker>
        ))}
      </defs>
    </svg>
  );
}
