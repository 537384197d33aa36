import { useEffect, useReducer } from 'react';

import { useMediaReads } from './mediaReads';
import { answerAtOnce, requestThumbnail } from './thumbnailCache';
import type { VideoThumbnail } from './thumbnailCache';

export type { VideoThumbnail } from './thumbnailCache';

/** The still picture for a video's media URL; what is already known is there on the first drawing. */
export function useVideoThumbnail(mediaUrl: string | null | undefined): VideoThumbnail {
  const { thumbnails: cache, thumbnailServices: services } = useMediaReads();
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
  }, [cache, mediaUrl, services, waiting]);

  return answer;
}
