import { describe, expect, it } from 'vitest';

import { playlist, video } from '../playlist/testing';
import type { Point } from './layout';
import { NOTHING_REMEMBERED, placeRemembered, readViewMemory, storedViewMemory } from './viewMemory';
import type { RememberedPosition } from './viewMemory';

const circle = new Map<string, Point>([
  ['a.mp4', { x: 0, y: 0 }],
  ['b.mp4', { x: 100, y: 0 }],
  ['c.mp4', { x: 200, y: 0 }],
]);
const at = (id: string, x: number, file = `videos/${id}`): RememberedPosition => ({ id, file, x, y: -x });
const xs = (positions: Map<string, Point>) => Object.fromEntries([...positions].map(([id, p]) => [id, p.x]));

describe('putting remembered nodes back', () => {
  const items = [video('a.mp4'), video('b.mp4'), video('c.mp4')];
  it.each([
    ['nothing remembered: the circle stays', [], { 'a.mp4': 0, 'b.mp4': 100, 'c.mp4': 200 }],
    ['matched by id; unknown ones take the circle', [at('a.mp4', 7)], { 'a.mp4': 7, 'b.mp4': 100, 'c.mp4': 200 }],
    ['an id wins over a file that another remembered node names', [at('x', 5, 'videos/b.mp4'), at('b.mp4', 9)], { 'a.mp4': 0, 'b.mp4': 9, 'c.mp4': 200 }],
    ['a renamed id is found by its file', [at('old name', 3, 'videos/c.mp4')], { 'a.mp4': 0, 'b.mp4': 100, 'c.mp4': 3 }],
    ['a node remembered for an item still there is not lent to another by file', [at('a.mp4', 4, 'videos/c.mp4')], { 'a.mp4': 4, 'b.mp4': 100, 'c.mp4': 200 }],
    ['remembered nodes of items now gone are dropped', [at('gone.mp4', 1)], { 'a.mp4': 0, 'b.mp4': 100, 'c.mp4': 200 }],
  ])('%s', (_, remembered, expected) => {
    expect(xs(placeRemembered(playlist('a.mp4', items), circle, remembered))).toEqual(expected);
  });

  it('hands each node remembered by file to one item only, in playlist order', () => {
    const twice = [video('a.mp4'), video('a (2).mp4', { file: 'videos/a.mp4' })];
    const layout = new Map([['a.mp4', { x: 0, y: 0 }], ['a (2).mp4', { x: 50, y: 0 }]]);
    const remembered = [at('first', 1, 'videos/a.mp4'), at('second', 2, 'videos/a.mp4')];
    expect(xs(placeRemembered(playlist('', twice), layout, remembered))).toEqual({ 'a.mp4': 1, 'a (2).mp4': 2 });
    expect(xs(placeRemembered(playlist('', twice), layout, remembered.slice(0, 1)))).toEqual({ 'a.mp4': 1, 'a (2).mp4': 50 });
  });

  it('stores every node once, with its file, and reads it back to the same places', () => {
    const doc = playlist('a.mp4', [...items, video('a.mp4', { file: 'videos/other.mp4' })]);
    const stored = storedViewMemory(doc, circle, true);
    expect(stored.positions.map((p) => [p.id, p.file])).toEqual([['a.mp4', 'videos/a.mp4'], ['b.mp4', 'videos/b.mp4'], ['c.mp4', 'videos/c.mp4']]);
    const read = readViewMemory(JSON.parse(JSON.stringify({ play_root: '/p', ...stored })));
    expect(read).toEqual({ memory: { positions: stored.positions, showOverview: true } });
  });
});

describe('reading what the back end kept', () => {
  it.each([
    ['no file', null, { memory: NOTHING_REMEMBERED }],
    ['an empty record', { play_root: '/p' }, { memory: NOTHING_REMEMBERED }],
    ['a list', [], { ignored: 'not an object' }],
    ['positions not a list', { positions: {} }, { ignored: '"positions" is not a list' }],
    ['a position without its file', { positions: [{ id: 'a', x: 1, y: 2 }] }, { ignored: 'position 0 is not {id, file, x, y}' }],
    ['a coordinate given as text', { positions: [at('a', 1), { id: 'b', file: 'f', x: '1', y: 2 }] }, { ignored: 'position 1 is not {id, file, x, y}' }],
    ['the overview flag as text', { show_overview: 'yes' }, { ignored: '"show_overview" is not true or false' }],
  ])('%s', (_, stored, expected) => {
    expect(readViewMemory(stored)).toEqual(expected);
  });
});
