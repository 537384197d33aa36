import { useReducer, useSyncExternalStore } from 'react';
import { createPortal } from 'react-dom';

import { IMAGE_TYPE } from '../playlist/itemRules';
import { useVideoThumbnail } from '../media/useVideoThumbnail';
import type { PreviewRecord, PreviewStore } from './previewStore';

// The floating preview of the row under the pointer. It is drawn into the document's body,
// so that no panel's clipping or stacking can hide it, and it takes no pointer events, so
// it never takes the hover away from the row.
export function HoverPreview({ store }: { store: PreviewStore }) {
  const record = useSyncExternalStore(store.subscribe, store.get, store.get);
  if (record === null) return null;
  const { anchorX, anchorY, flipX, flipY } = record.placement;
  return createPortal(
    <div
      className="library-panel__preview"
      style={{
        left: anchorX,
        top: anchorY,
        transform: `translate(${flipX ? '-100%' : '0'}, ${flipY ? '-100%' : '0'})`,
      }}
    >
      {record.kind === IMAGE_TYPE ? <ImagePreview mediaUrl={record.mediaUrl} /> : <VideoPreview mediaUrl={record.mediaUrl} />}
    </div>,
    document.body,
  );
}

// Pictures that would not load: shown as unavailable at once, without asking again.
const brokenImages = new Set<string>();

function ImagePreview({ mediaUrl }: Pick<PreviewRecord, 'mediaUrl'>) {
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  if (brokenImages.has(mediaUrl)) return <Unavailable />;
  const onError = () => {
    brokenImages.add(mediaUrl);
    redraw();
  };
  return <img src={mediaUrl} alt="" onError={onError} />;
}

function Unavailable() {
  return <div className="library-panel__preview-loading">Preview unavailable</div>;
}

function VideoPreview({ mediaUrl }: Pick<PreviewRecord, 'mediaUrl'>) {
  const thumbnail = useVideoThumbnail(mediaUrl);
  if (thumbnail.state === 'picture') return <img src={thumbnail.url} alt="" />;
  if (thumbnail.state === 'unavailable') return <Unavailable />;
  return <div className="library-panel__preview-loading">Loading preview…</div>;
}
