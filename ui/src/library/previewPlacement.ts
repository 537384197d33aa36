/** Where the hover preview stands relative to the pointer at window point (x, y). */
export interface PreviewPlacement {
  /** The corner of the box nearest the pointer, in window coordinates. */
  readonly anchorX: number;
  readonly anchorY: number;
  /** The box extends left of the anchor instead of right. */
  readonly flipX: boolean;
  /** The box extends above the anchor instead of below. */
  readonly flipY: boolean;
}

const OFFSET = 16;
// The box's assumed size: a 220 px picture, 4 px inner margin and 1 px border each side,
// rounded up. Flipping is decided before the real size is known, so the box never needs
// to be measured and moved again.
const ASSUMED_SIZE = 240;

export function previewPlacement(x: number, y: number, windowWidth: number, windowHeight: number): PreviewPlacement {
  const flipX = windowWidth - x < ASSUMED_SIZE + OFFSET;
  const flipY = windowHeight - y < ASSUMED_SIZE + OFFSET;
  return {
    anchorX: flipX ? x - OFFSET : x + OFFSET,
    anchorY: flipY ? y - OFFSET : y + OFFSET,
    flipX,
    flipY,
  };
}
