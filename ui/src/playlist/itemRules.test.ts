import { describe, expect, it } from 'vitest';

import { isImage, isMediaKind, isReversePaired, isVideo, playsAsImage } from './itemRules';
import { video } from './testing';

describe('item rules', () => {
  // The editor's views show a type they do not know as neither video nor image, while
  // the simulator must still give it a length, and types are compared exactly.
  it.each([
    ['video', { mediaKind: true, video: true, image: false, playsAsImage: false }],
    ['image', { mediaKind: true, video: false, image: true, playsAsImage: true }],
    ['audio', { mediaKind: false, video: false, image: false, playsAsImage: true }],
    ['Video', { mediaKind: false, video: false, image: false, playsAsImage: true }],
    ['', { mediaKind: false, video: false, image: false, playsAsImage: true }],
  ])('an item of type %j', (type, expected) => {
    const item = { type };
    expect({
      mediaKind: isMediaKind(type),
      video: isVideo(item),
      image: isImage(item),
      playsAsImage: playsAsImage(item),
    }).toEqual(expected);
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
