import type { Host } from '../host';
import { probeMediaDuration } from '../host/commands';
import { useHost } from '../host/HostContext';
import { hostThumbnailServices } from './hostServices';
import { createRequestLimiter, MEDIA_READS_AT_ONCE } from './requestLimiter';
import type { ThumbnailCache, ThumbnailServices } from './thumbnailCache';
import { createLengthCache } from './videoLengths';
import type { LengthCache } from './videoLengths';

/**
 * Everything the page reads from media files, through one host: the pictures and the
 * lengths, one cache each, and the one limit on how many reads of either are out at once.
 */
export interface MediaReads {
  readonly thumbnails: ThumbnailCache;
  readonly thumbnailServices: ThumbnailServices;
  readonly lengths: LengthCache;
}

export function createMediaReads(host: Pick<Host, 'invoke' | 'mediaUrl'>, win: Window, readsAtOnce = MEDIA_READS_AT_ONCE): MediaReads {
  const limiter = createRequestLimiter(readsAtOnce);
  return {
    thumbnails: new Map(),
    thumbnailServices: hostThumbnailServices(host, win, limiter),
    lengths: createLengthCache((path) => limiter.send(() => probeMediaDuration(host, path))),
  };
}

// One for the page's one host, kept for the page's whole life and shared by every view
// and every editor: what was read once is not read again after the play-root changes.
const readsByHost = new WeakMap<Host, MediaReads>();

export function mediaReadsOf(host: Host): MediaReads {
  let reads = readsByHost.get(host);
  if (!reads) readsByHost.set(host, (reads = createMediaReads(host, window)));
  return reads;
}

export function useMediaReads(): MediaReads {
  return mediaReadsOf(useHost());
}
