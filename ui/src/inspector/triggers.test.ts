import { describe, expect, it } from 'vitest';

import type { TimeTrigger } from '../playlist/types';
import { addTimeTrigger, replaceAt, serialRowStyles, sortTimeTriggers, timeTriggerDisplayOrder } from './triggers';

const at = (...list: [elapsed: number | bigint, send: number][]): TimeTrigger[] =>
  list.map(([elapsed_ms, send]) => ({ elapsed_ms, send }));

describe('time triggers', () => {
  it('adds a new 0 ms trigger after the triggers already at 0 ms', () => {
    expect(addTimeTrigger(at([0, 1], [500, 2], [1000, 3]))).toEqual(at([0, 1], [0, 0], [500, 2], [1000, 3]));
    expect(addTimeTrigger(at([0, 1], [0, 2]))).toEqual(at([0, 1], [0, 2], [0, 0]));
    expect(addTimeTrigger([])).toEqual(at([0, 0]));
  });

  it('moves an edited row at once while the stored order waits for the sort', () => {
    const stored = replaceAt(at([100, 1], [500, 2], [1000, 3]), 0, { elapsed_ms: 2000, send: 1 });
    expect(stored).toEqual(at([2000, 1], [500, 2], [1000, 3]));
    // Row 0 is shown last, still tied to stored entry 0.
    expect(timeTriggerDisplayOrder(stored)).toEqual([1, 2, 0]);
    expect(sortTimeTriggers(stored)).toEqual(at([500, 2], [1000, 3], [2000, 1]));
  });

  it('keeps equal times in stored order and compares integers beyond 2^53 by value', () => {
    const list = at([9007199254740993n, 1], [5, 2], [-9223372036854775808n, 3], [5, 4], [9007199254740992n, 5]);
    expect(timeTriggerDisplayOrder(list)).toEqual([2, 1, 3, 4, 0]);
  });

  it('gives back the same list when it is already sorted, so nothing is stored', () => {
    const sorted = at([0, 1], [0, 2], [7, 3]);
    expect(sortTimeTriggers(sorted)).toBe(sorted);
  });
});

describe('serial trigger rows', () => {
  it.each([
    ['a lone trigger with a target', [[1, 'a']], [null]],
    ['two with one receive byte: both warned', [[5, 'a'], [5, 'b'], [6, 'c']], ['warning', 'warning', null]],
    ['no target: invalid, also over a shared byte', [[5, ''], [5, 'b']], ['invalid', 'warning']],
    ['a target naming no item is not invalid', [[1, 'deleted.mp4']], [null]],
    ['bytes beyond 2^53 compare by value', [[9007199254740993n, 'a'], [9007199254740993n, 'b']], ['warning', 'warning']],
  ] as const)('%s', (_, triggers, styles) => {
    expect(serialRowStyles(triggers.map(([receive, jump_to]) => ({ receive, jump_to })))).toEqual(styles);
  });
});
