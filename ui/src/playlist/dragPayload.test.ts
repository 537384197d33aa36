import { describe, expect, it } from 'vitest';
import { BRIVO_ITEM_TYPE, readDragPayload } from './dragPayload';

const carrying = (entries: Record<string, string>) => ({ getData: (type: string) => entries[type] ?? '' });

describe('drag payload', () => {
  it.each([
    ['a library entry', { [BRIVO_ITEM_TYPE]: '{"relativePath":"videos/intro.mp4","kind":"video"}' }, { relativePath: 'videos/intro.mp4', kind: 'video' }],
    ['plain text', { 'text/plain': '{"relativePath":"videos/intro.mp4","kind":"video"}' }, null],
    ['files from outside (no private data)', { Files: '' }, null],
    ['text that is not JSON', { [BRIVO_ITEM_TYPE]: 'videos/intro.mp4' }, null],
    ['JSON of another shape', { [BRIVO_ITEM_TYPE]: '["videos/intro.mp4"]' }, null],
    ['an unknown kind', { [BRIVO_ITEM_TYPE]: '{"relativePath":"a.txt","kind":"text"}' }, null],
    ['null', { [BRIVO_ITEM_TYPE]: 'null' }, null],
  ])('%s', (_, entries, expected) => {
    expect(readDragPayload(carrying(entries))).toEqual(expected);
  });
});
