import { describe, expect, it } from 'vitest';
import { EVERYTHING_CHANGED, NOTHING_CHANGED, merged } from './change';
import type { ChangeReport, EditorChange } from './change';

const step = (report: ChangeReport): EditorChange => ({ ...NOTHING_CHANGED, ...report, from: 0 });
const keys = (change: EditorChange) => ({ replaced: [...change.replaced], added: [...change.added], removed: [...change.removed] });

describe('two steps taken together', () => {
  it.each([
    ['an item added, then edited, stays added', { added: new Set(['k']) }, { replaced: new Set(['k']) }, { replaced: [], added: ['k'], removed: [] }],
    ['an item added, then removed, is neither', { added: new Set(['k']) }, { removed: new Set(['k']) }, { replaced: [], added: [], removed: [] }],
    ['an item edited, then removed, is removed', { replaced: new Set(['k']) }, { removed: new Set(['k']) }, { replaced: [], added: [], removed: ['k'] }],
    ['edits of two items replace both', { replaced: new Set(['a']) }, { replaced: new Set(['b']) }, { replaced: ['a', 'b'], added: [], removed: [] }],
  ])('%s', (_, first, second, expected) => {
    expect(keys(merged(step(first), step(second)))).toEqual(expected);
  });

  it('keep every flag either step raised, and a change of everything wins', () => {
    const both = merged(step({ files: true, positions: true }), step({ playStart: true }));
    expect([both.ids, both.files, both.playStart, both.positions, both.selection]).toEqual([false, true, true, true, false]);
    expect(merged(step({ files: true }), EVERYTHING_CHANGED)).toBe(EVERYTHING_CHANGED);
    expect(merged(EVERYTHING_CHANGED, step({}))).toBe(EVERYTHING_CHANGED);
  });
});
