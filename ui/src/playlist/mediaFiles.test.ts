import { describe, expect, it } from 'vitest';

import { mediaFilePath } from './mediaFiles';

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
