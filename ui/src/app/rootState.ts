import type { OpenPlayRoot } from '../playlist/playRoot';

export interface Shown {
  playRoot: OpenPlayRoot;
  // Changes with every hand-over, so the editor is built afresh even for the same folder.
  generation: number;
}

export interface RootState {
  current: Shown | null;
  pending: OpenPlayRoot | null;
}

export const initialRootState: RootState = { current: null, pending: null };

export function loaded(state: RootState, playRoot: OpenPlayRoot): RootState {
  return { ...state, pending: playRoot };
}

// A hand-over whose frames were already running when a newer load arrived counts for
// nothing: the newer play-root stays pending and gets frames of its own.
export function handedOver(state: RootState, playRoot: OpenPlayRoot): RootState {
  if (state.pending !== playRoot) return state;
  return { pending: null, current: { playRoot, generation: (state.current?.generation ?? 0) + 1 } };
}

export function returnedToStart(state: RootState): RootState {
  return { ...state, current: null };
}
