import { useCallback, useEffect, useSyncExternalStore } from 'react';

import { useMediaReads } from './mediaReads';
import type { VideoLength } from './videoLengths';

export type { VideoLength } from './videoLengths';

/** The length of the video file at `path`, read through the back end the first time it is shown. */
export function useVideoLength(path: string): VideoLength {
  const { lengths } = useMediaReads();
  const known = useSyncExternalStore(
    lengths.subscribe,
    useCallback(() => lengths.known(path), [lengths, path]),
  );
  useEffect(() => {
    if (known === 'reading') void lengths.read(path);
  }, [lengths, path, known]);
  return known;
}
