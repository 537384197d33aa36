import { describe, expect, it } from 'vitest';

import { playlist, video } from '../playlist/testing';
import { initialLayout } from './layout';
import { CIRCLE_UP_TO, openingLayout } from './openingLayout';
import { tidyLayout } from './tidyLayout';

const SIZE = { width: 132, height: 124 };

const loop = (n: number) =>
  playlist(
    'v0',
    Array.from({ length: n }, (_, i) => video(`v${i}`, { next: `v${(i + 1) % n}` })),
  );

describe('the layout a play-root opens with', () => {
  it.each([
    [1, 'circle'],
    [CIRCLE_UP_TO, 'circle'],
    [CIRCLE_UP_TO + 1, 'tidy'],
    [500, 'tidy'],
  ])('%i items: the %s layout', (n, expected) => {
    const doc = loop(n);
    const want = expected === 'circle' ? initialLayout(doc) : tidyLayout(doc, SIZE, 1.6);
    expect(openingLayout(doc, SIZE, 1.6)).toEqual(want);
  });

  it('is 40 items at most on the circle', () => {
    expect(CIRCLE_UP_TO).toBe(40);
  });
});
