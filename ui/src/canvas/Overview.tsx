import { MiniMap, useStore } from '@xyflow/react';
import type { MiniMapNodeProps } from '@xyflow/react';
import { createContext, memo, startTransition, useContext, useEffect, useMemo, useState } from 'react';

import type { Rect } from './fit';

/** The overview's size on the screen: the toolkit's default, smaller in a narrow canvas so that it covers less of it. */
const OVERVIEW = { width: 200, height: 150 };
const NARROW_OVERVIEW = { width: 120, height: 90 };
const NARROW_CANVAS = 480;
/** However many nodes, each shows in the overview as a block at least this many pixels across. */
const SMALLEST_BLOCK_PX = 1.5;
/** A block is this share of its node, so that neighbouring nodes stay apart in the overview. */
const BLOCK_SHARE = 0.7;

/**
 * Plane units per overview pixel, for the whole of the nodes; rounded up to a power of
 * two so that panning does not redraw every block.
 */
const BlockScaleContext = createContext(1);

function scaleOf(box: Rect | null, size: typeof OVERVIEW): number {
  if (box === null) return 1;
  const scale = Math.max(box.width / size.width, box.height / size.height, 1 / 64);
  return 2 ** Math.ceil(Math.log2(scale));
}

// The toolkit draws each node at its true size, which for a few hundred nodes is under a
// pixel, and side by side the nodes of a column merge into a bar: a block is a little
// smaller than its node but keeps at least a pixel and a half, centred on where the node stands.
const OverviewBlock = memo(function OverviewBlock({ x, y, width, height, shapeRendering }: MiniMapNodeProps) {
  const least = SMALLEST_BLOCK_PX * useContext(BlockScaleContext);
  const w = Math.max(width * BLOCK_SHARE, least);
  const h = Math.max(height * BLOCK_SHARE, least);
  return <rect className="canvas-panel__overview-block" x={x - (w - width) / 2} y={y - (h - height) / 2} width={w} height={h} shapeRendering={shapeRendering} />;
});

/** The overview map of the whole plane; `box` holds every node. */
export const Overview = memo(function Overview({ box }: { box: Rect | null }) {
  const size = useStore((state) => (state.width > 0 && state.width < NARROW_CANVAS ? NARROW_OVERVIEW : OVERVIEW));
  const scale = useMemo(() => scaleOf(box, size), [box, size]);
  // Drawn after the plane's first frame, in short tasks: a block per node is a few
  // thousand elements for a long playlist, and the nodes in view are what the author
  // looks at first.
  const [drawn, setDrawn] = useState(false);
  useEffect(() => {
    let timer = 0;
    const frame = requestAnimationFrame(() => {
      timer = window.setTimeout(() => startTransition(() => setDrawn(true)));
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, []);
  if (!drawn) return null;
  return (
    <BlockScaleContext.Provider value={scale}>
      <MiniMap
        style={size}
        className="canvas-panel__overview"
        pannable
        zoomable
        ariaLabel="Overview"
        nodeComponent={OverviewBlock}
        maskStrokeWidth={1.5}
      />
    </BlockScaleContext.Provider>
  );
});
