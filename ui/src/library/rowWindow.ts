// Long lists draw only the rows near the visible part of the panel. The panel itself still
// scrolls as a whole: each list keeps its full height and places its drawn rows at their
// own offsets, so the scroll bar, the sections and the rows stand where they always would.

import { createStore } from '../state/store';

/** Lists up to this long are drawn whole; longer ones only around what is visible. */
export const DRAW_WHOLE_UP_TO = 150;
/** Rows drawn beyond each edge of the visible part, so that a quick scroll shows no gap. */
export const OVERSCAN = 10;

/** The rows to draw, first included and end excluded. */
export interface RowRange {
  readonly first: number;
  readonly end: number;
}

/**
 * `listTop` is where the list starts in the panel's scrolled content; `scrollTop` and
 * `viewHeight` are the panel's scroll position and visible height.
 */
export function rowRange(count: number, rowHeight: number, listTop: number, scrollTop: number, viewHeight: number): RowRange {
  if (count <= DRAW_WHOLE_UP_TO || rowHeight <= 0) return { first: 0, end: count };
  const top = scrollTop - listTop;
  const first = Math.floor(top / rowHeight) - OVERSCAN;
  const end = Math.ceil((top + viewHeight) / rowHeight) + OVERSCAN;
  const clamp = (n: number) => Math.min(count, Math.max(0, n));
  return { first: clamp(first), end: clamp(end) };
}

/** The panel's scroll position and visible height, as rows need them. */
export interface PanelView {
  scrollTop: number;
  height: number;
}

export interface PanelViewStore {
  readonly get: () => PanelView;
  readonly set: (view: PanelView) => void;
  readonly subscribe: (listener: () => void) => () => void;
}

export function createPanelViewStore(initial: PanelView): PanelViewStore {
  const store = createStore(initial);
  return {
    get: store.get,
    set: (next) => store.update((view) => (next.scrollTop === view.scrollTop && next.height === view.height ? view : next)),
    subscribe: store.subscribe,
  };
}
