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
  ])('%s: every link runs downwards', (_, doc, links) => {
    const positions = tidyLayout(doc, SIZE);
    expect(links.filter(([from, to]) => !runsDown(positions, from, to))).toEqual([]);
    expect(overlaps(positions)).toEqual([]);
  });

  it('places every item once, items sharing an id in one place', () => {
    const doc = playlist('a', [video('a', { next: 'b' }), video('b'), video('a', { file: 'videos/other' }), video('c')]);
    expect([...(tidyLayout(doc, SIZE)).keys()].sort()).toEqual(['a', 'b', 'c']);
  });

  it.each<[string, PlaylistFile, string[]]>([
    [
      'items no link reaches, to the right of those reached from the start',
      playlist('v0', [...chain(3, true), video('lost', { next: 'alone' }), image('alone'), video('into', { next: 'v1' })]),
      ['lost', 'alone', 'into'],
    ],
    ['a start naming nothing leaves every item in one block', playlist('missing', chain(3, false)), []],
  ])('%s', (_, doc, apart) => {
    const positions = tidyLayout(doc, SIZE);
    expect(overlaps(positions)).toEqual([]);
    const reached = [...positions].filter(([id]) => !apart.includes(id));
    const right = Math.max(...reached.map(([, p]) => p.x + SIZE.width));
    for (const id of apart) expect(positions.get(id)!.x).toBeGreaterThan(right);
    if (apart.includes('lost')) expect(runsDown(positions, 'lost', 'alone')).toBe(true);
  });

  it('gives the same places for the same document', () => {
    const doc = playlist('menu', [
      image('menu', { serial_triggers: jumps([1, 'a'], [2, 'b'], [3, 'c']) }),
      video('a', { next: 'menu' }),
      video('b', { next: 'menu' }),
      video('c', { next: 'a' }),
      video('stray'),
    ]);
    expect(tidyLayout(doc, SIZE)).toEqual(tidyLayout(doc, SIZE));
  });

  // A recursive walk along the chain overflows the stack long before this length.
  it('lays out a 2,000-item loop in columns read downwards, side by side', () => {
    const positions = tidyLayout(playlist('v0', chain(2000, true)), SIZE);
    const at = (i: number) => positions.get(`v${i}`)!;
    const wrong = Array.from({ length: 1999 }, (_, i) => i).filter(
      // Each item below the one before it, or at the top of the next column to the right.
      (i) => !runsDown(positions, `v${i}`, `v${i + 1}`) && !(at(i + 1).y === at(0).y && at(i + 1).x > at(i).x),
    );
    expect(wrong).toEqual([]);
    expect(new Set([...positions.values()].map((p) => p.x)).size).toBeGreaterThan(10);
  }, 60_000);

  /** Ten loops of `size` items, each reached from the one before by a trigger on its first item. */
  const loops = (count: number, size: number): PlaylistFile => {
    const id = (loop: number, i: number) => `R${loop}-${i}`;
    const items = Array.from({ length: count }, (_, loop) =>
      Array.from({ length: size }, (_, i) =>
        video(id(loop, i), {
          next: id(loop, (i + 1) % size),
          ...(i === 0 && loop + 1 < count ? { serial_triggers: jumps([65, id(loop + 1, 0)]) } : {}),
        }),
      ),
    ).flat();
    return playlist(id(0, 0), items);
  };
  const extent = (positions: Map<string, Point>, ids?: (id: string) => boolean) => {
    const points = [...positions].filter(([id]) => !ids || ids(id)).map(([, p]) => p);
    const left = Math.min(...points.map((p) => p.x));
    const top = Math.min(...points.map((p) => p.y));
    return {
      left,
      right: Math.max(...points.map((p) => p.x)) + SIZE.width,
      width: Math.max(...points.map((p) => p.x)) + SIZE.width - left,
      height: Math.max(...points.map((p) => p.y)) + SIZE.height - top,
    };
  };

  it.each([0.6, 1.6, 3])('places ten loops apart, side by side, shaped for a view %f times as wide as tall', (aspect) => {
    const positions = tidyLayout(loops(10, 50), SIZE, aspect);
    expect(overlaps(positions)).toEqual([]);
    const whole = extent(positions);
    // Not one tall column: the whole is near the view's proportions.
    expect(whole.width / whole.height).toBeGreaterThan(aspect / 2);
    expect(whole.width / whole.height).toBeLessThan(aspect * 2);
    // Each loop stands in a region of its own: no loop's nodes sit between another's.
    const boxes = Array.from({ length: 10 }, (_, loop) => {
      const box = extent(positions, (id) => id.startsWith(`R${loop}-`));
      const ys = [...positions].filter(([id]) => id.startsWith(`R${loop}-`)).map(([, p]) => p.y);
      return { ...box, top: Math.min(...ys), bottom: Math.max(...ys) + SIZE.height };
    });
    const apart = (a: (typeof boxes)[0], b: (typeof boxes)[0]) => a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
    boxes.forEach((a, i) => boxes.slice(i + 1).forEach((b) => expect(apart(a, b)).toBe(true)));
  });

  it('lays out 2,000 unlinked items in a block near the view\'s proportions', () => {
    const items = Array.from({ length: 2000 }, (_, i) => video(`v${i}`));
    const positions = tidyLayout(playlist('v0', items), SIZE, 1.6);
    const whole = extent(positions);
    expect(whole.width / whole.height).toBeGreaterThan(0.8);
    expect(whole.width / whole.height).toBeLessThan(3.2);
    expect(overlaps(positions)).toEqual([]);
  });
});
