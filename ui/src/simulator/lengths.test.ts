import { expect, it } from 'vitest';
import { image, playlist, video } from '../playlist/testing';
import { runLengths, readVideoFiles, videoFiles } from './lengths';

it('offers every read video for typing, and plays typed lengths over read ones', () => {
  const doc = playlist('a', [
    video('a', { file: 'videos/a.mp4' }),
    video('b', { file: 'videos/b.mp4' }),
    video('a2', { file: 'videos/a.mp4' }),
    video('c', { file: 'videos/c.mp4' }),
    image('i', { file: 'images/a.mp4' }),
  ]);
  const probed = new Map([['videos/a.mp4', 1200], ['videos/b.mp4', null]]);
  expect(videoFiles(doc)).toEqual(['videos/a.mp4', 'videos/b.mp4', 'videos/c.mp4']);
  // c is still being read: not yet offered for typing.
  expect(readVideoFiles(doc, probed)).toEqual(['videos/a.mp4', 'videos/b.mp4']);
  expect(runLengths(probed, new Map())).toEqual(new Map([['videos/a.mp4', 1200]]));
  const typed = new Map([['videos/a.mp4', 9000], ['videos/b.mp4', 3000]]);
  expect(runLengths(probed, typed)).toEqual(new Map([['videos/a.mp4', 9000], ['videos/b.mp4', 3000]]));
});
