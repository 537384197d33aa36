import { placedFiles } from '../editor/derived';
import { useEditor } from '../editor/useEditor';

// The left panel: the media files of the play-root's scan, marked where placed.
export function LibraryPanel() {
  const scan = useEditor((state) => state.scan);
  const placed = useEditor(placedFiles);
  return <div className="library-panel" data-files={scan.videos.length + scan.images.length} data-placed={placed.size} />;
}
