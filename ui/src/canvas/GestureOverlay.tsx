import type { Point } from '../editor/layout';
import type { ReadableStore } from '../state/store';
import { useStoreSlice } from '../state/useStoreSlice';
import type { Rect } from './fit';

/** What a gesture in progress draws over the plane, in pixels of the canvas area. */
export type Gesture =
  | { readonly kind: 'box'; readonly box: Rect }
  | { readonly kind: 'link'; readonly from: Point; readonly to: Point; readonly target: Rect | null };

/**
 * The selection box being drawn, or the link being dragged with the node it would reach.
 * Drawn apart from the plane, so that following the pointer redraws nothing else.
 */
export function GestureOverlay({ gesture }: { gesture: ReadableStore<Gesture | null> }) {
  const shown = useStoreSlice(gesture, (value) => value);
  if (shown === null) return null;
  return (
    <svg className="canvas-panel__gesture" aria-hidden="true">
      {shown.kind === 'box' ? (
        <rect className="canvas-panel__selection-box" {...shown.box} />
      ) : (
        <>
          {shown.target && <rect className="canvas-panel__link-target" rx={10} {...shown.target} />}
          <line className="canvas-panel__link-line" x1={shown.from.x} y1={shown.from.y} x2={shown.to.x} y2={shown.to.y} />
          <circle className="canvas-panel__link-end" cx={shown.to.x} cy={shown.to.y} r={4} />
        </>
      )}
    </svg>
  );
}
