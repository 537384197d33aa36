import { describe, expect, it } from 'vitest';

import { image, video } from '../playlist/testing';
import { relinkSubfolder } from './fields';

describe('item fields', () => {
  it.each([
    ['a video', video('a.mp4'), 'videos'],
    ['an image', image('b.png'), 'images'],
    ['another type with an image file', { ...image('c.png'), type: 'audio' }, 'images'],
    ['another type with any other file', { ...video('d.wav'), type: 'audio', file: 'D:\\sounds\\d.wav' }, 'videos'],
  ])('relinks %s from its own subfolder', (_, item, subfolder) => {
    expect(relinkSubfolder(item)).toBe(subfolder);
  });
});
