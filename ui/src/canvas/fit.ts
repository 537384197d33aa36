// Fitting the view: a pure function of what to show and where, so the rule can
// be checked without a browser.

export interface Rect {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

export interface Size {
  readonly width: number;
  readonly height: number;
}

/** A canvas point (x, y) shows at (x · zoom + x₀, y · zoom + y₀). */
export interface Viewport {
  readonly x: number;
  readonly y: number;
  readonly zoom: number;
}

export interface ZoomLimits {
  readonly min: number;
  readonly max: number;
}

export const CANVAS_ZOOM: ZoomLimits = { min: 0.5, max: 2 };
/** Focusing one item never zooms in as far as the canvas allows: the node keeps its neighbours in view. */
export const FOCUS_ZOOM: ZoomLimits = { min: 0.5, max: 1.2 };

/** The area shrunk by this factor is what the fitted box fills. */
const FIT_SHRINK = 1.1;

const margin = (size: number) => Math.floor((size - size / FIT_SHRINK) / 2);

/**
 * The view that centres `box` in `area` and scales it to fill the area less an
 * equal margin on each side, the zoom then clamped to `limits`. A box of no
 * extent (one point) gets the largest zoom allowed.
 */
export function fitViewport(box: Rect, area: Size, limits: ZoomLimits): Viewport {
  const room = { width: area.width - 2 * margin(area.width), height: area.height - 2 * margin(area.height) };
  const scale = Math.min(room.width / box.width, room.height / box.height);
  const zoom = Math.min(limits.max, Math.max(limits.min, Number.isNaN(scale) ? limits.max : scale));
  return {
    x: area.width / 2 - (box.x + box.width / 2) * zoom,
    y: area.height / 2 - (box.y + box.height / 2) * zoom,
    zoom,
  };
}

/** The smallest box holding every given box; null for none. */
export function boundingBox(boxes: Iterable<Rect>): Rect | null {
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  for (const box of boxes) {
    left = Math.min(left, box.x);
    top = Math.min(top, box.y);
    right = Math.max(right, box.x + box.width);
    bottom = Math.max(bottom, box.y + box.height);
  }
  return left === Infinity ? null : { x: left, y: top, width: right - left, height: bottom - top };
}
