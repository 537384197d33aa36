import { describe, expect, it } from 'vitest';

import { DRAW_WHOLE_UP_TO, OVERSCAN, rowRange } from './rowWindow';

describe('rows drawn of a long list (26 px rows, list starting 100 px down the panel, 520 px visible)', () => {
  const count = 10_000;
  it.each([
    ['at the top: the rows in view and the overscan below', 0, { first: 0, end: Math.ceil(420 / 26) + OVERSCAN }],
    ['scrolled into the list', 100 + 26 * 500, { first: 500 - OVERSCAN, end: 520 + OVERSCAN }],
    ['part of a row showing at the top still draws it', 100 + 26 * 500 + 25, { first: 500 - OVERSCAN, end: 521 + OVERSCAN }],
    ['at the very end', 100 + 26 * count - 520, { first: count - 20 - OVERSCAN, end: count }],
    ['the list scrolled out above', 100 + 26 * count + 2000, { first: count, end: count }],
  ])('%s', (_, scrollTop, range) => {
    expect(rowRange(count, 26, 100, scrollTop, 520)).toEqual(range);
  });

  it('the list below the view draws nothing but stays its full height to scroll to', () => {
    expect(rowRange(count, 26, 5000, 0, 520)).toEqual({ first: 0, end: 0 });
  });

  it('a short list is drawn whole wherever it stands', () => {
    expect(rowRange(DRAW_WHOLE_UP_TO, 26, 5000, 0, 520)).toEqual({ first: 0, end: DRAW_WHOLE_UP_TO });
  });
});
