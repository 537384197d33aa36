import { describe, expect, it } from 'vitest';

import type { HostAdapter } from '../host/adapter';
import { createDesktopAdapter } from '../host/desktopAdapter';
import { createHost } from '../host/host';
import { createWebAdapter } from '../host/webAdapter';
import { hostThumbnailServices } from './hostServices';
import { createRequestLimiter } from './requestLimiter';

const page = 'http://127.0.0.1:4173/index.html?token=t%2B1';
const fakeWindow = { document: { baseURI: page } } as unknown as Window;
const adapters: [string, HostAdapter][] = [
  ['desktop host', createDesktopAdapter({ postMessage: async () => '{"ok":null}' })],
  ['browser host', createWebAdapter(new URL(page) as unknown as Location, {} as Document)],
];

describe('the file path the thumbnail command gets', () => {
  it.each(adapters)('is the path the %s made the media URL of', (_, adapter) => {
    const services = hostThumbnailServices(createHost(adapter, new EventTarget()), fakeWindow, createRequestLimiter(1));
    for (const path of ['C:\\plays\\lobby/videos/a #1.mp4', '/srv/plays/vidéos/b?%.webm']) {
      expect(services.filePath(adapter.mediaUrl(path))).toBe(path);
    }
  });

  it('is none for a page address outside the browser host\'s media', () => {
    const services = hostThumbnailServices(createHost(adapters[1]![1], new EventTarget()), fakeWindow, createRequestLimiter(1));
    expect(services.filePath('/assets/index.js')).toBeNull();
  });
});
