import { describe, expect, it } from 'vitest';

import { createDesktopAdapter } from '../host/desktopAdapter';
import { encodeMediaPath } from '../host/protocol';
import { filePathFromMediaUrl } from './mediaFilePath';

const desktop = (path: string) => `brivo-media://media/${encodeMediaPath(path)}`;

describe('file path from a media URL', () => {
  it.each([
    ['Windows drive, mixed separators', desktop('C:\\plays\\lobby/videos/intro.mp4'), 'C:\\plays\\lobby/videos/intro.mp4'],
    ['Windows drive, another origin', 'http://asset.localhost/D%3A%2Fclips%2Fa.mp4', 'D:/clips/a.mp4'],
    ['lower-case drive letter', desktop('e:\\x.webm'), 'e:\\x.webm'],
    ['drive left unencoded', 'http://asset.localhost/C:/plays/a.mp4', 'C:/plays/a.mp4'],
    ['macOS', desktop('/Users/ann/plays/videos/a.mp4'), '/Users/ann/plays/videos/a.mp4'],
    ['"//" prefix loses only its first slash', desktop('//server/share/v.mp4'), '//server/share/v.mp4'],
    ['spaces, #, %, ? and non-ASCII', desktop('/home/ä b/#1 %25?/vidéo 🎬.mp4'), '/home/ä b/#1 %25?/vidéo 🎬.mp4'],
    ['a path that is no drive keeps its slash', 'brivo-media://media/CC%3A%2Fx', '/CC:/x'],
    ['truncated escape', 'brivo-media://media/%E0%A4%A', null],
    ['escape of no UTF-8 character', 'brivo-media://media/%C3%28', null],
    ['escape with no digits', 'brivo-media://media/%zz.mp4', null],
    ['relative URL without a base', '/media/%2Fa.mp4', null],
    ['not a URL', 'not a url', null],
    ['broken host', 'http://[::1/a.mp4', null],
    ['empty text', '', null],
  ])('%s', (_, url, path) => {
    expect(filePathFromMediaUrl(url)).toBe(path);
  });

  it.each([
    ['/media/C%3A%5Cplays%2Fa%20b.mp4?token=t%2B1', 'C:\\plays/a b.mp4'],
    ['/media/%2Fsrv%2Fplays%2Fv.mp4?token=t', '/srv/plays/v.mp4'],
    ['http://127.0.0.1:9/media/%2Fx.mp4', '/x.mp4'],
    ['/assets/index.js', null],
    ['/mediax/%2Fx.mp4', null],
  ])('served under a mount: %s', (url, path) => {
    expect(filePathFromMediaUrl(url, { base: 'http://127.0.0.1:9/index.html?token=t', mount: '/media/' })).toBe(path);
  });

  it('gives back every path the desktop host made a URL of', () => {
    const adapter = createDesktopAdapter({ postMessage: async () => '{"ok":null}' });
    for (const path of ['C:\\plays\\lobby/videos/a#b.mp4', '/home/u/plays/images/x?y%z.png', 'Z:/ü/🎞.webm']) {
      expect(filePathFromMediaUrl(adapter.mediaUrl(path))).toBe(path);
    }
  });
});
