import { describe, expect, it } from 'vitest';
import { image, playlist, video } from '../playlist/testing';
import { mediaFilePath, runLengths, unknownVideoFiles, videoFiles } from './lengths';

describe('mediaFilePath', () => {
  it.each([
    ['/show', '.', 'videos/a.mp4', '/show/videos/a.mp4'],
    ['/show/', '', 'videos/a.mp4', '/show/videos/a.mp4'],
    ['/show', 'media/', 'videos/a.mp4', '/show/media/videos/a.mp4'],
    ['/show', '/elsewhere', 'videos/a.mp4', '/elsewhere/videos/a.mp4'],
    ['/show', 'media', '/abs/a.mp4', '/abs/a.mp4'],
    ['C:\\show', '.', 'D:\\clips\\a.mp4', 'D:\\clips\\a.mp4'],
    ['C:\\show\\', '.', 'videos/a.mp4', 'C:\\show/videos/a.mp4'],
  ])('%j + %j + %j is %j', (root, mediaPath, file, path) => {
    expect(mediaFilePath(root, mediaPath, file)).toBe(path);
  });
});

it('plays with read lengths first, then typed ones, for the unknown videos only', () => {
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
  expect(unknownVideoFiles(doc, probed)).toEqual(['videos/b.mp4']);
  const typed = new Map([['videos/a.mp4', 9000], ['videos/b.mp4', 3000]]);
  expect(runLengths(probed, typed)).toEqual(new Map([['videos/a.mp4', 1200], ['videos/b.mp4', 3000]]));
});
