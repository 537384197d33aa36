import { describe, expect, it } from 'vitest';

import { recentMenuEntries } from './recentEntries';

describe('recent play-roots in the File menu', () => {
  it.each([
    ['leaves out the open play-root, by exact text', ['/b', '/a', '/a/'], '/a', ['/b', '/a/']],
    ['keeps a path listed twice once, at its newest place', ['/b', '/c', '/b', '/c'], '/a', ['/b', '/c']],
    ['leaves out the open play-root however often it is listed', ['/a', '/b', '/a'], '/a', ['/b']],
    ['offers nothing when only the open play-root is listed', ['/a'], '/a', []],
  ])('%s', (_, recent, open, entries) => {
    expect(recentMenuEntries(recent, open)).toEqual(entries);
  });
});
