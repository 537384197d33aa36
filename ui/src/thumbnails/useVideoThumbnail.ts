import { useEffect, useReducer } from 'react';

import type { Host } from '../host';
import { useHost } from '../host/HostContext';
import { hostThumbnailServices } from './hostServices';
import { answerAtOnce, requestThumbnail } from './thumbnailCache';
import type { ThumbnailCache, ThumbnailServices, VideoThumbnail } from './thumbnailCache';

export type { VideoThumbnail } from './thumbnailCache';

// One cache for the whole life of the page, shared by every view and every editor.
const cache: ThumbnailCache = new Map();
const servicesByHost = new WeakMap<Host, ThumbnailServices>();

function servicesFor(host: Host): ThumbnailServices {
  let services = servicesByHost.get(host);
  if (!services) servicesByHost.set(host, (services = hostThumbnailServices(host, window)));
  return services;
}

/** The still picture for a video's media URL; what is already known is there on the first drawing. */
export function useVideoThumbnail(mediaUrl: string | null | undefined): VideoThumbnail {
  const services = servicesFor(useHost());
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const answer = answerAtOnce(cache, mediaUrl);
  const waiting = answer.state === 'unknown' && !!mediaUrl;

  useEffect(() => {
    if (!waiting || !mediaUrl) return;
    // Another view's answer may have come between this drawing and now.
    if (cache.has(mediaUrl)) {
      redraw();
      return;
    }
    return requestThumbnail(cache, mediaUrl, services, redraw);
  }, [mediaUrl, services, waiting]);

  return answer;
}
