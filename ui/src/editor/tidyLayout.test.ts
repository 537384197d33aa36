import { describe, expect, it } from 'vitest';

import { image, jumps, playlist, video } from '../playlist/testing';
import type { Item, PlaylistFile } from '../playlist/types';
import type { Point } from './layout';
import { tidyLayout } from './tidyLayout';

const SIZE = { width: 132, height: 124 };

const chain = (n: number, loops: boolean): Item[] =>
  Array.from({ length: n }, (_, i) =>
    video(`v${i}`, i + 1 < n ? { next: `v${i + 1}` } : loops ? { next: 'v0' } : {}),
  );

/** Source above target, with room for a node between them. */
const runsDown = (positions: Map<string, Point>, from: string, to: string) =>
  positions.get(to)!.y >= positions.get(from)!.y + SIZE.height;

function overlaps(positions: Map<string, Point>): [string, string][] {
  const placed = [...positions];
  const found: [string, string][] = [];
  placed.forEach(([a, p], i) =>
    placed.slice(i + 1).forEach(([b, q]) => {
      if (Math.abs(p.x - q.x) < SIZE.width && Math.abs(p.y - q.y) < SIZE.height) found.push([a, b]);
    }),
  );
  return found;
}

describe('tidy layout', () => {
  it.each<[string, PlaylistFile, [string, string][]]>([
    ['a chain', playlist('v0', chain(6, false)), [['v0', 'v1'], ['v1', 'v2'], ['v2', 'v3'], ['v3', 'v4'], ['v4', 'v5']]],
    ['a loop, but for the link that closes it', playlist('v0', chain(4, true)), [['v0', 'v1'], ['v1', 'v2'], ['v2', 'v3']]],
    [
      'serial triggers branching and joining',
      playlist('menu', [
        image('menu', { next: 'menu', serial_triggers: jumps([1, 'a'], [2, 'b']) }),
        video('a', { next: 'end' }),
        video('b', { next: 'c' }),
        video('c', { next: 'end' }),
        video('end', { next: 'menu' }),
      ]),
      [['menu', 'a'], ['menu', 'b'], ['b', 'c'], ['a', 'end'], ['c', 'end']],
    ],
    [
      'references by file base name',
      playlist('first.mp4', [video('x', { file: 'videos/first.mp4', next: 'second.mp4' }), video('y', { file: 'videos/second.mp4' })]),
      [['x', 'y']],
    ],
  ])('%s: every link runs downwards', async (_, doc, links) => {
    const positions = await tidyLayout(doc, SIZE);
    expect(links.filter(([from, to]) => !runsDown(positions, from, to))).toEqual([]);
    expect(overlaps(positions)).toEqual([]);
  });

  it('places every item once, items sharing an id in one place', async () => {
    const doc = playlist('a', [video('a', { next: 'b' }), video('b'), video('a', { file: 'videos/other' }), video('c')]);
    expect([...(await tidyLayout(doc, SIZE)).keys()].sort()).toEqual(['a', 'b', 'c']);
  });

  it.each<[string, PlaylistFile, string[]]>([
    [
      'items no link reaches, to the right of those reached from the start',
      playlist('v0', [...chain(3, true), video('lost', { next: 'alone' }), image('alone'), video('into', { next: 'v1' })]),
      ['lost', 'alone', 'into'],
    ],
    ['a start naming nothing leaves every item in one block', playlist('missing', chain(3, false)), []],
  ])('%s', async (_, doc, apart) => {
    const positions = await tidyLayout(doc, SIZE);
    expect(overlaps(positions)).toEqual([]);
    const reached = [...positions].filter(([id]) => !apart.includes(id));
    const right = Math.max(...reached.map(([, p]) => p.x + SIZE.width));
    for (const id of apart) expect(positions.get(id)!.x).toBeGreaterThan(right);
    if (apart.includes('lost')) expect(runsDown(positions, 'lost', 'alone')).toBe(true);
  });

  it('gives the same places for the same document', async () => {
    const doc = playlist('menu', [
      image('menu', { serial_triggers: jumps([1, 'a'], [2, 'b'], [3, 'c']) }),
      video('a', { next: 'menu' }),
      video('b', { next: 'menu' }),
      video('c', { next: 'a' }),
      video('stray'),
    ]);
    expect(await tidyLayout(doc, SIZE)).toEqual(await tidyLayout(doc, SIZE));
  });

  // A recursive walk along the chain overflows the stack long before this length.
  it('lays out a 2,000-item loop, each item below the one before it', async () => {
    const positions = await tidyLayout(playlist('v0', chain(2000, true)), SIZE);
    const wrong = Array.from({ length: 1999 }, (_, i) => i).filter((i) => !runsDown(positions, `v${i}`, `v${i + 1}`));
    expect(wrong).toEqual([]);
  }, 60_000);
});
