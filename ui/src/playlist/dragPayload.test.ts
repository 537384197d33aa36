import { describe, expect, it } from 'vitest';
import { BRIVO_ITEM_TYPE, readDragPayload, readDragPayloads, writeDragPayloads } from './dragPayload';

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

describe('drag payload of several entries', () => {
  const written = (payloads: Parameters<typeof writeDragPayloads>[1]) => {
    const data: Record<string, string> = {};
    const transfer = { setData: (type: string, text: string) => void (data[type] = text), effectAllowed: '' };
    writeDragPayloads(transfer as unknown as DataTransfer, payloads);
    return { data, transfer };
  };
  const a = { relativePath: 'videos/a.webm', kind: 'video' } as const;
  const b = { relativePath: 'images/b.png', kind: 'image' } as const;

  it('writes one entry byte for byte as a single drag does', () => {
    expect(written([a]).data[BRIVO_ITEM_TYPE]).toBe('{"relativePath":"videos/a.webm","kind":"video"}');
  });

  it('writes several in order, still readable as the first by a reader of one', () => {
    const { data, transfer } = written([a, b]);
    expect(transfer.effectAllowed).toBe('copy');
    expect(readDragPayloads(carrying(data))).toEqual([a, b]);
    expect(readDragPayload(carrying(data))).toEqual(a);
  });

  it.each([
    ['one entry', '{"relativePath":"videos/a.webm","kind":"video"}', [a]],
    ['a list with a bad entry', '{"relativePath":"videos/a.webm","kind":"video","items":[{"relativePath":"x","kind":"text"}]}', []],
    ['a list that is no list', '{"relativePath":"videos/a.webm","kind":"video","items":{}}', []],
    ['no entry at all', '[]', []],
  ])('reads %s', (_, text, expected) => {
    expect(readDragPayloads(carrying({ [BRIVO_ITEM_TYPE]: text }))).toEqual(expected);
  });
});
