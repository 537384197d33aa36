import { describe, expect, it } from 'vitest';

import type { OpenPlayRoot } from '../playlist/playRoot';
import { handedOver, initialRootState, loaded, returnedToStart } from './rootState';
import type { RootState } from './rootState';

const playRoot = (path: string): OpenPlayRoot => ({
  path,
  scan: { videos: [], images: [] },
  playlist: { play_start: '', media_path: '.', playlist: [] },
});
const a = playRoot('/a');
const b = playRoot('/b');

type Step = (state: RootState) => RootState;
const load = (p: OpenPlayRoot): Step => (s) => loaded(s, p);
const handOver = (p: OpenPlayRoot): Step => (s) => handedOver(s, p);

describe('root state', () => {
  it.each<[string, Step[], string | null, string | null]>([
    ['a load waits, then its hand-over shows it', [load(a), handOver(a)], '/a', null],
    ['a newer load keeps waiting when the older frames end first', [load(a), load(b), handOver(a)], null, '/b'],
    ['the newer load is shown after its own hand-over', [load(a), load(b), handOver(a), handOver(b)], '/b', null],
    ['a load from inside the editor replaces it after the hand-over', [load(a), handOver(a), load(b), handOver(b)], '/b', null],
    ['returning to the start screen clears the editor', [load(a), handOver(a), returnedToStart], null, null],
  ])('%s', (_, steps, shown, pending) => {
    const state = steps.reduce((s, step) => step(s), initialRootState);
    expect(state.current?.playRoot.path ?? null).toBe(shown);
    expect(state.pending?.path ?? null).toBe(pending);
  });

  it('builds a new editor for every hand-over, also of the same folder', () => {
    const first = handedOver(loaded(initialRootState, a), a);
    const again = playRoot('/a');
    const second = handedOver(loaded(first, again), again);
    expect(second.current?.generation).not.toBe(first.current?.generation);
  });
});
