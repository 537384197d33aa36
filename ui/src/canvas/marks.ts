// What the canvas outlines while playback is simulated. The canvas knows only this shape;
// whoever runs the playback provides a source of it, so the canvas draws the same with or
// without a simulator around.
import { createContext, useContext } from 'react';

import type { ReadableStore } from '../state/store';
import { useStoreSlice } from '../state/useStoreSlice';

export interface CanvasMarks {
  /** Editor key of the playing item. */
  readonly playingKey: string | null;
  /** The arrow last taken, by the source item's key. */
  readonly taken: {
    readonly kind: 'next' | 'serial';
    readonly sourceKey: string;
    readonly targetKey: string;
    readonly trigger: number | null;
    /** The receive byte of a serial trigger as its arrow's label shows it; null for `next`. */
    readonly label: string | null;
    readonly seq: number;
  } | null;
}

/** Null while nothing plays, so the canvas then looks exactly as without marks. */
export type CanvasMarksSource = ReadableStore<CanvasMarks | null>;

const noMarks: CanvasMarksSource = { get: () => null, subscribe: () => () => {} };

export const CanvasMarksContext = createContext<CanvasMarksSource>(noMarks);

/** Whether an arrow of the canvas is the one the run last took. */
export function isTakenEdge(
  marks: CanvasMarks | null,
  edge: { readonly kind: string; readonly source: string; readonly target: string; readonly label: string | null },
): boolean {
  const taken = marks?.taken;
  if (!taken) return false;
  return (
    taken.kind === edge.kind &&
    taken.sourceKey === edge.source &&
    taken.targetKey === edge.target &&
    (taken.kind === 'next' || taken.label === edge.label)
  );
}

/** Whether the node of the item with this key is the one playing. */
export function usePlayingMark(itemKey: string): boolean {
  return useStoreSlice(useContext(CanvasMarksContext), (marks) => marks?.playingKey === itemKey);
}

/**
 * A number that changes each time the run takes this arrow, for as long as it was the
 * last one taken; 0 otherwise.
 */
export function useTakenEdgeMark(edge: Parameters<typeof isTakenEdge>[1]): number {
  return useStoreSlice(useContext(CanvasMarksContext), (marks) =>
    marks?.taken && isTakenEdge(marks, edge) ? marks.taken.seq : 0,
  );
}
