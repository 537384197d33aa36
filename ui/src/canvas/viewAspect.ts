/** Width and height the editor's frame takes from the window around the canvas, near enough. */
const SIDE_PANELS_WIDTH = 520;
const BARS_HEIGHT = 110;

/**
 * Width over height of the canvas's view, for shaping a layout to it: measured once the
 * canvas is on the screen, else guessed from the window less the panels around the canvas.
 */
export function canvasViewAspect(): number {
  const canvas = document.querySelector('.canvas-panel__canvas');
  if (canvas && canvas.clientWidth > 0 && canvas.clientHeight > 0) return canvas.clientWidth / canvas.clientHeight;
  const width = Math.max(200, window.innerWidth - SIDE_PANELS_WIDTH);
  const height = Math.max(150, window.innerHeight - BARS_HEIGHT);
  return width / height;
}
