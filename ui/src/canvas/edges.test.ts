import { describe, expect, it } from 'vitest';
import { image, jumps, video } from '../playlist/testing';
import type { Item } from '../playlist/types';
import { buildEdges } from './edges';

/** Edges as "id source→target offset label" by item id, for readable tables. */
function drawn(items: Item[]) {
  return buildEdges(items).map(
    (e) => `${e.id} ${items[e.source]!.id}→${items[e.target]!.id} ${e.curveOffset} ${e.label ?? '-'}`,
  );
}

describe('edges', () => {
  it.each<[string, Item[], string[]]>([
    ['a next edge, labelled for an image only', [image('a', { next: 'b' }), video('b', { next: 'a' })], [
      'next-a a→b -23 5s',
      'next-b b→a 23 -',
    ]],
    ['the label is the timeout in seconds', [image('a', { next: 'b', timeout: 12 }), image('b')], ['next-a a→b 0 12s']],
    ['an image without timeout still says 5s', [image('a', { next: 'b', timeout: undefined }), image('b')], [
      'next-a a→b 0 5s',
    ]],
    ['no next edge to the item itself, but a serial one', [video('a', { next: 'a', serial_triggers: jumps([7, 'a']) })], [
      'serial-a-0 a→a 0 7',
    ]],
    ['next names an item by its file base name', [video('a', { next: 'b.mp4' }), video('b', { file: 'videos/b.mp4' })], [
      'next-a a→b 0 -',
    ]],
    [
      'empty or unresolvable targets draw nothing',
      [video('a', { next: '', serial_triggers: jumps([1, ''], [2, 'nowhere'], [3, 'b']) }), video('b', { next: 'gone' })],
      ['serial-a-2 a→b 0 3'],
    ],
    [
      'three edges between one pair fan out in build order',
      [video('a', { next: 'b', serial_triggers: jumps([1, 'b']) }), video('b', { serial_triggers: jumps([2, 'a']) })],
      ['next-a a→b -46 -', 'serial-a-0 a→b 0 1', 'serial-b-0 b→a 46 2'],
    ],
    [
      'an empty id is reached like any other',
      [video('', { file: 'videos/x' }), video('b', { next: '', serial_triggers: jumps([0, 'x']) })],
      ['serial-b-0 b→ 0 0'],
    ],
  ])('%s', (_, items, expected) => {
    expect(drawn(items)).toEqual(expected);
  });

  it('bends edges of opposite directions to opposite sides', () => {
    const [ab, ba] = buildEdges([video('a', { next: 'b' }), video('b', { next: 'a' })]);
    expect([ab!.curveOffset, ba!.curveOffset]).toEqual([-23, 23]);
    // Seen from a to b both control points must differ: b→a bends by -(+23) in its own frame.
    expect([ab!.bend, ba!.bend]).toEqual([-23, -23]);
  });

  it('keeps items sharing an id apart', () => {
    const items = [video('a', { next: 'b' }), video('b'), video('b', { file: 'videos/c', next: 'a' })];
    expect(buildEdges(items).map((e) => [e.source, e.target])).toEqual([[0, 1], [2, 0]]);
  });
});
