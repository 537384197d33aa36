import { describe, expect, it } from 'vitest';
import { playlist, video } from '../playlist/testing';
import { initialLayout } from './layout';
import { createEditorState } from './state';

const rounded = (positions: Map<string, { x: number; y: number }>) =>
  Object.fromEntries([...positions].map(([id, p]) => [id, [Math.round(p.x), Math.round(p.y)]]));

describe('initial layout', () => {
  it.each([
    ['no items', [], {}],
    ['one item at the origin', [video('a')], { a: [0, 0] }],
    ['two items: the start item on top, the other below', [video('a'), video('b')], { b: [180, 0], a: [180, 360] }],
  ])('%s', (_, items, expected) => {
    expect(rounded(initialLayout(playlist('b', items)))).toEqual(expected);
  });

  it('puts the start item at the top and the rest clockwise in traversal order', () => {
    const items = [video('d'), video('c', { next: 'b' }), video('b'), video('a', { next: 'c' })];
    expect(rounded(initialLayout(playlist('a', items)))).toEqual({
      a: [180, 0],
      c: [360, 180],
      b: [180, 360],
      d: [0, 180],
    });
  });

  it.each([
    [6, 180],
    [7, 210],
    [10, 300],
  ])('%i items stand on a circle of radius %i', (n, r) => {
    const items = Array.from({ length: n }, (_, i) => video(`v${i}`));
    const layout = initialLayout(playlist('v0', items));
    expect(rounded(layout).v0).toEqual([r, 0]);
    for (const { x, y } of layout.values()) expect(Math.hypot(x - r, y - r)).toBeCloseTo(r, 9);
  });

  it('keeps ids that are also object member names as ordinary keys', () => {
    const layout = initialLayout(playlist('__proto__', [video('__proto__'), video('constructor')]));
    expect([...layout.keys()]).toEqual(['__proto__', 'constructor']);
    expect(layout.get('constructor')?.y).toBeCloseTo(360, 9);
  });

  it('a new editor starts from it', () => {
    const doc = playlist('b', [video('a'), video('b')]);
    expect(createEditorState({ scan: { videos: [], images: [] }, playlist: doc }).positions).toEqual(initialLayout(doc));
  });
});
