import { useEditor, usePlayRootPath } from '../editor/useEditor';
import { useVideoLength as useFileLength } from '../media/useVideoLength';
import { mediaFilePath } from '../playlist/mediaFiles';
import type { VideoLength } from './triggers';

/** The length of the video file an item names, read through the page's one length cache. */
export function useVideoLength(file: string): VideoLength {
  const playRoot = usePlayRootPath();
  const mediaPath = useEditor((state) => state.document.media_path);
  return useFileLength(mediaFilePath(playRoot, mediaPath, file));
}
