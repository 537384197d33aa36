import { describe, expect, it } from 'vitest';

import { image, video } from '../playlist/testing';
import { findStatus, matchingIds, stepMatch } from './find';

describe('finding items', () => {
  const items = [
    video('Intro', { file: 'videos/opening.mp4' }),
    image('logo', { file: 'images/Brand Logo.PNG' }),
    video('loop-a', { file: 'videos/intro-loop.mp4' }),
    video('Intro', { file: 'videos/other.mp4' }),
    video('clip', { file: 'videos\\windows-intro.mp4' }),
  ];

  it.each([
    ['', []],
    ['intro', ['Intro', 'loop-a', 'clip']],
    ['LOGO', ['logo']],
    ['.png', ['logo']],
    ['brand logo', ['logo']],
    // Only the file's own name counts, not the folder it is in.
    ['videos', []],
    ['o', ['Intro', 'logo', 'loop-a', 'clip']],
    ['zzz', []],
  ])('%j matches %j (any part of the id or file name, any case)', (query, expected) => {
    expect(matchingIds(items, query)).toEqual(expected);
  });

  it.each<[string, string | null, 1 | -1, string | null]>([
    ['from nothing forward: the first', null, 1, 'a'],
    ['from nothing back: the last', null, -1, 'c'],
    ['from a non-match forward: the first', 'x', 1, 'a'],
    ['from a non-match back: the last', 'x', -1, 'c'],
    ['on to the next', 'a', 1, 'b'],
    ['back to the one before', 'b', -1, 'a'],
    ['round from the last to the first', 'c', 1, 'a'],
    ['round from the first to the last', 'a', -1, 'c'],
  ])('stepping %s', (_, current, direction, expected) => {
    expect(stepMatch(['a', 'b', 'c'], current, direction)).toBe(expected);
  });

  it('stepping through no matches goes nowhere; through one stays on it', () => {
    expect(stepMatch([], 'a', 1)).toBeNull();
    expect(stepMatch(['a'], 'a', 1)).toBe('a');
    expect(stepMatch(['a'], 'a', -1)).toBe('a');
  });

  it.each<[string, string[], string | null, string]>([
    ['', [], null, ''],
    ['q', [], 'a', 'No match'],
    ['q', ['a'], null, '1 match'],
    ['q', ['a', 'b', 'c'], 'x', '3 matches'],
    ['q', ['a', 'b', 'c'], 'b', '2 of 3'],
  ])('the status of %j with matches %j and %j selected is %j', (query, matches, selected, expected) => {
    expect(findStatus(query, matches, selected)).toBe(expected);
  });
});
