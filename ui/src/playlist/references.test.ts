import { describe, expect, it } from 'vitest';
import { editorBaseName, makeResolver, resolveIndex, traversalOrder } from './references';
import { jumps, playlist, video } from './testing';
import type { PlaylistFile } from './types';

describe('editorBaseName', () => {
  it.each([
    ['videos/intro.mp4', 'intro.mp4'],
    ['videos\\intro.mp4', 'intro.mp4'],
    ['a\\b/c.png', 'c.png'],
    ['a/b\\c.png', 'c.png'],
    ['intro.mp4', 'intro.mp4'],
    ['videos/', ''],
    ['videos/.', '.'],
    ['', ''],
  ])('%j gives %j', (path, base) => {
    expect(editorBaseName(path)).toBe(base);
  });
});

describe('reference resolution', () => {
  const items = [
    video('first', { file: 'videos/shared.mp4' }),
    video('shared.mp4', { file: 'videos/other.mp4' }),
    video('third', { file: 'images/shared.mp4' }),
    video('', { file: 'videos/dir/' }),
    video('Case.mp4'),
  ];

  it.each([
    ['an id wins over an earlier base-name match', 'shared.mp4', 1],
    ['a base name names the first item with that base name', 'other.mp4', 1],
    ['comparison is case-sensitive', 'case.mp4', -1],
    ['a full path is not a base name', 'videos/other.mp4', -1],
    ['an empty id is still an id', '', 3],
    ['nothing matches', 'missing', -1],
  ])('%s', (_, ref, expected) => {
    expect(makeResolver(items)(ref)).toBe(expected);
    expect(resolveIndex(items, ref)).toBe(expected);
  });

  it('takes the first of several items sharing an id', () => {
    const dupes = [video('a', { file: 'videos/1.mp4' }), video('a', { file: 'videos/2.mp4' })];
    expect(resolveIndex(dupes, 'a')).toBe(0);
  });
});

describe('traversal order', () => {
  const traversalIds = (doc: PlaylistFile) => traversalOrder(doc).map((item) => item.id);
  const others = [video('X'), video('Y')];

  it.each([
    ['a two-item loop, then the rest in list order', 'A', [video('X'), video('A', { next: 'B' }), video('Y'), video('B', { next: 'A' })], ['A', 'B', 'X', 'Y']],
    ['no next: the first serial trigger is followed', 'A', [...others, video('C', { next: 'D' }), video('D'), video('A', { serial_triggers: jumps([1, 'C'], [2, 'X']) })], ['A', 'C', 'D', 'X', 'Y']],
    ['an unresolved next falls back to the first serial trigger', 'A', [video('A', { next: 'nowhere', serial_triggers: jumps([1, 'C']) }), video('C'), ...others], ['A', 'C', 'X', 'Y']],
    ['an empty next falls back to the first serial trigger', 'A', [video('A', { next: '', serial_triggers: jumps([1, 'C']) }), video('C'), ...others], ['A', 'C', 'X', 'Y']],
    ['a resolving next wins over serial triggers', 'A', [video('A', { next: 'X', serial_triggers: jumps([1, 'C']) }), video('C'), ...others], ['A', 'X', 'C', 'Y']],
    ['only the first serial trigger is ever followed', 'A', [video('A', { serial_triggers: jumps([1, 'nowhere'], [2, 'C']) }), video('C'), ...others], ['A', 'C', 'X', 'Y']],
    ['time triggers are never followed', 'A', [video('A', { time_triggers: [{ elapsed_ms: 0, send: 1 }] }), ...others], ['A', 'X', 'Y']],
    ['an item whose next names itself ends the walk', 'A', [...others, video('A', { next: 'A', serial_triggers: jumps([1, 'X']) })], ['A', 'X', 'Y']],
    ['an unresolved play_start keeps list order', 'nope', [video('B', { next: 'A' }), video('A')], ['B', 'A']],
    ['an empty play_start keeps list order', '', [video('B', { next: 'A' }), video('A')], ['B', 'A']],
    ['play_start and next may name items by file base name', 'intro.mp4', [video('B'), video('A', { file: 'videos/intro.mp4', next: 'b.png' }), video('B2', { file: 'images/b.png' })], ['A', 'B2', 'B']],
    ['a loop back into the middle of the chain ends the walk', 'A', [video('C', { next: 'B' }), video('B', { next: 'C' }), video('A', { next: 'B' })], ['A', 'B', 'C']],
  ])('%s', (_, start, items, expected) => {
    expect(traversalIds(playlist(start, items))).toEqual(expected);
  });

  it('returns every item exactly once even when ids repeat', () => {
    const items = [video('a', { next: 'b' }), video('b', { next: 'a' }), video('a', { file: 'videos/2.mp4' }), video('b')];
    const order = traversalOrder(playlist('a', items));
    expect(order).toHaveLength(4);
    expect(new Set(order)).toEqual(new Set(items));
    expect(order.slice(0, 2)).toEqual([items[0], items[1]]);
  });

  it('follows a long chain without blowing up', () => {
    const n = 5000;
    const items = Array.from({ length: n }, (_, i) => video(`n${i}`, i + 1 < n ? { next: `n${i + 1}` } : {}));
    const ids = traversalIds(playlist('n0', [...items].reverse()));
    expect(ids[0]).toBe('n0');
    expect(ids[n - 1]).toBe(`n${n - 1}`);
  });
});
