import { useEffect, useReducer } from 'react';

import { useEditor, usePlayRootPath } from '../editor/useEditor';
import { probeMediaDuration } from '../host/commands';
import { useHost } from '../host/HostContext';
import { mediaFilePath } from '../playlist/mediaFiles';
import type { VideoLength } from './triggers';

// Read once per file path for the life of the page, like the thumbnails: selecting an item
// again must not read its file again.
const lengths = new Map<string, Promise<number | null>>();
const settled = new Map<string, number | null>();

function readLength(read: () => Promise<number | null>, path: string): Promise<number | null> {
  let answer = lengths.get(path);
  if (!answer) {
    answer = read()
      .catch((): number | null => null)
      .then((ms) => {
        settled.set(path, ms);
        return ms;
      });
    lengths.set(path, answer);
  }
  return answer;
}

/** The length of the video file an item names, read through the back end. */
export function useVideoLength(file: string): VideoLength {
  const host = useHost();
  const playRoot = usePlayRootPath();
  const mediaPath = useEditor((state) => state.document.media_path);
  const path = mediaFilePath(playRoot, mediaPath, file);
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const known = settled.has(path) ? settled.get(path)! : 'reading';

  useEffect(() => {
    if (known !== 'reading') return;
    let wanted = true;
    void readLength(() => probeMediaDuration(host, path), path).then(() => {
      if (wanted) redraw();
    });
    return () => {
      wanted = false;
    };
  }, [host, path, known]);

  return known;
}
