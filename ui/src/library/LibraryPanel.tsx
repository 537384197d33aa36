import { useLayoutEffect, useMemo, useRef, useState } from 'react';

import { focusItemWithFile } from '../editor/operations';
import { useEditor, useEditorModel, useEditorStore, usePlayRootPath } from '../editor/useEditor';
import { useHost } from '../host/HostContext';
import { playRootMediaUrl } from '../host/mediaUrls';
import { writeDragPayload } from '../playlist/dragPayload';
import type { MediaKind } from '../playlist/itemRules';
import { HoverPreview } from './HoverPreview';
import { LibrarySection } from './LibrarySection';
import type { RowEvents } from './LibrarySection';
import { previewPlacement } from './previewPlacement';
import { createPreviewStore } from './previewStore';
import { createPanelViewStore } from './rowWindow';

function sameSet(a: ReadonlySet<string>, b: ReadonlySet<string>): boolean {
  if (a === b) return true;
  if (a.size !== b.size) return false;
  for (const value of a) if (!b.has(value)) return false;
  return true;
}

// The left panel: the media files of the play-root's scan, marked where an item uses
// them, dragged onto the canvas, previewed under the pointer.
export function LibraryPanel() {
  const scan = useEditor((state) => state.scan);
  // Most edits replace the document without changing which files are used; comparing
  // the sets keeps those edits from redrawing thousands of rows.
  const placed = useEditor(useEditorModel().placedFiles, sameSet);
  const host = useHost();
  const store = useEditorStore();
  const playRoot = usePlayRootPath();
  const [preview] = useState(createPreviewStore);
  const panel = useRef<HTMLDivElement>(null);
  // Until the panel is measured, the window's height stands in for the visible part.
  const [view] = useState(() => createPanelViewStore({ scrollTop: 0, height: window.innerHeight }));

  useLayoutEffect(() => {
    const element = panel.current;
    if (!element) return;
    const measure = () => view.set({ scrollTop: element.scrollTop, height: element.clientHeight });
    measure();
    element.addEventListener('scroll', measure, { passive: true });
    const resizes = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    resizes?.observe(element);
    return () => {
      element.removeEventListener('scroll', measure);
      resizes?.disconnect();
    };
  }, [view]);

  const events: RowEvents = useMemo(() => {
    const follow = (entry: { relative_path: string }, kind: MediaKind, x: number, y: number) =>
      preview.show({
        mediaUrl: playRootMediaUrl(host, playRoot, entry.relative_path),
        kind,
        placement: previewPlacement(x, y, window.innerWidth, window.innerHeight),
      });
    return {
      pointerAt: (entry, kind, event) => follow(entry, kind, event.clientX, event.clientY),
      left: () => preview.show(null),
      dragStarted: (entry, kind, event) => {
        writeDragPayload(event.dataTransfer, { relativePath: entry.relative_path, kind });
        // While dragging the browser sends no pointer events, so the preview would stay
        // behind at the row; it goes until the pointer comes back.
        preview.show(null);
      },
      chosen: (entry) => store.update((state) => focusItemWithFile(state, entry.relative_path, performance.now())),
    };
  }, [preview, host, playRoot, store]);

  return (
    <div className="library-panel" ref={panel}>
      <div className="library-panel__header">Library</div>
      <LibrarySection title="Videos" kind="video" entries={scan.videos} placed={placed} events={events} emptyText="No files in videos/" view={view} />
      <LibrarySection title="Images" kind="image" entries={scan.images} placed={placed} events={events} emptyText="No files in images/" view={view} />
      <HoverPreview store={preview} />
    </div>
  );
}
