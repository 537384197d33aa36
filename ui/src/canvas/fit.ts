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
/**
 * However large the playlist, the view zooms out no further: below this a node of the
 * canvas (132 px wide) is under a pixel across, and nothing of it would be drawn at all.
 */
export const LOWEST_ZOOM = 1 / 128;
/** Where the opening view cannot show the whole playlist, it shows its start item at this zoom. */
export const READABLE_ZOOM = 1;
/** Focusing one item never zooms in as far as the canvas allows: the node keeps its neighbours in view. */
export const FOCUS_ZOOM: ZoomLimits = { min: 0.5, max: 1.2 };

/** The area shrunk by this factor is what the fitted box fills. */
const FIT_SHRINK = 1.1;

const margin = (size: number) => Math.floor((size - size / FIT_SHRINK) / 2);

/** The zoom at which `box` exactly fills `area` less the fit margin; NaN for a box of no extent. */
function fillingZoom(box: Rect, area: Size): number {
  const room = { width: area.width - 2 * margin(area.width), height: area.height - 2 * margin(area.height) };
  return Math.min(room.width / box.width, room.height / box.height);
}

/**
 * The view that centres `box` in `area` and scales it to fill the area less an
 * equal margin on each side, the zoom then clamped to `limits`. A box of no
 * extent (one point) gets the largest zoom allowed.
 */
export function fitViewport(box: Rect, area: Size, limits: ZoomLimits): Viewport {
  const scale = fillingZoom(box, area);
  const zoom = Math.min(limits.max, Math.max(limits.min, Number.isNaN(scale) ? limits.max : scale));
  return {
    x: area.width / 2 - (box.x + box.width / 2) * zoom,
    y: area.height / 2 - (box.y + box.height / 2) * zoom,
    zoom,
  };
}

/**
 * The zoom limits for showing the whole playlist (zoom to fit, the fit button, zooming
 * out): the canvas's own, except that a playlist too large to fit at the canvas's lowest
 * zoom may be zoomed out until all of it fits, as far as `LOWEST_ZOOM`. `box` holds every
 * node; none, or an area not yet measured, keeps the canvas's limits.
 */
export function wholeViewLimits(box: Rect | null, area: Size): ZoomLimits {
  if (box === null || area.width <= 0 || area.height <= 0) return CANVAS_ZOOM;
  const scale = fillingZoom(box, area);
  if (!(scale < CANVAS_ZOOM.min)) return CANVAS_ZOOM;
  return { min: Math.max(LOWEST_ZOOM, scale), max: CANVAS_ZOOM.max };
}

/**
 * Whether the whole of `box` can be shown in `area` at the canvas's lowest zoom or closer.
 * An area not yet measured says nothing against it: the view is fitted again once it is.
 */
export function fitsAtCanvasZoom(box: Rect, area: Size): boolean {
  if (area.width <= 0 || area.height <= 0) return true;
  return !(fillingZoom(box, area) < CANVAS_ZOOM.min);
}

/**
 * The view a play-root opens at: the whole playlist (`box`) fitted when it can be shown at
 * the canvas's lowest zoom or closer; otherwise `start` (the start item's node, or any node
 * when no item is the start) in the middle at a zoom its text can be read at. Null for
 * nothing to show.
 */
export function openingViewport(box: Rect | null, start: Rect | null, area: Size): Viewport | null {
  if (box === null) return null;
  if (start === null || fitsAtCanvasZoom(box, area)) return fitViewport(box, area, CANVAS_ZOOM);
  return {
    x: area.width / 2 - (start.x + start.width / 2) * READABLE_ZOOM,
    y: area.height / 2 - (start.y + start.height / 2) * READABLE_ZOOM,
    zoom: READABLE_ZOOM,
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

/**
 * What asks to move the view: the canvas's first view, the author's fit button, or the
 * editor bringing one item into view (focus) or the whole playlist (zoom to fit).
 */
export type ViewRequest = 'first view' | 'fit button' | 'focus' | 'zoom to fit';

/**
 * How long a move the editor asks for takes: the author sees where the view went. The
 * first view and the author's own fit button jump.
 */
export const VIEW_TRANSITION_MS = 350;

export interface ViewMove {
  readonly viewport: Viewport;
  /** Milliseconds; 0 jumps. */
  readonly duration: number;
}

/**
 * Where `request` moves the view of `area`, now at `now`, to show `box`, and over how
 * long; null when there is nothing to show, or when a jump would land where the view is
 * (the plane usually starts at that very view, and moving there again would only draw it
 * all again). The first view is the opening view, shown around `start` when the whole
 * does not fit.
 */
export function plannedViewMove(
  request: ViewRequest,
  box: Rect | null,
  area: Size,
  now: Viewport,
  start: Rect | null = null,
): ViewMove | null {
  if (box === null) return null;
  const viewport =
    request === 'first view'
      ? openingViewport(box, start, area)!
      : fitViewport(box, area, request === 'focus' ? FOCUS_ZOOM : wholeViewLimits(box, area));
  const duration = request === 'focus' || request === 'zoom to fit' ? VIEW_TRANSITION_MS : 0;
  if (duration === 0 && now.x === viewport.x && now.y === viewport.y && now.zoom === viewport.zoom) return null;
  return { viewport, duration };
}
