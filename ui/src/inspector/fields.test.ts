import { describe, expect, it } from 'vitest';

import { image, video } from '../playlist/testing';
import { isReversePaired, relinkSubfolder } from './fields';

describe('item fields', () => {
  it.each([
    ['a video', video('a.mp4'), 'videos'],
    ['an image', image('b.png'), 'images'],
    ['another type with an image file', { ...image('c.png'), type: 'audio' }, 'images'],
    ['another type with any other file', { ...video('d.wav'), type: 'audio', file: 'D:\\sounds\\d.wav' }, 'videos'],
  ])('relinks %s from its own subfolder', (_, item, subfolder) => {
    expect(relinkSubfolder(item)).toBe(subfolder);
  });

  it.each([
    [undefined, false],
    ['', false],
    ['videos/a-reversed.mp4', true],
    ['not scanned at all.mp4', true],
  ])('reversed_file %j makes the item reverse-paired: %s', (reversed_file, paired) => {
    expect(isReversePaired(video('a.mp4', reversed_file === undefined ? {} : { reversed_file }))).toBe(paired);
  });
});
