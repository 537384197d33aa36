import { useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { KeyboardEvent } from 'react';

import { focusItemWithFile } from '../editor/operations';
import { useEditor, useEditorModel, useEditorStore, usePlayRootPath } from '../editor/useEditor';
import { useHost } from '../host/HostContext';
import { playRootMediaUrl } from '../host/mediaUrls';
import { writeDragPayload, writeDragPayloads } from '../playlist/dragPayload';
import { isMediaKind } from '../playlist/itemRules';
import type { MediaKind } from '../playlist/itemRules';
import { createStore } from '../state/store';
import { useStoreSlice } from '../state/useStoreSlice';
import { HoverPreview } from './HoverPreview';
import { LibrarySection } from './LibrarySection';
import type { RowEvents } from './LibrarySection';
import { previewPlacement } from './previewPlacement';
import { createPreviewStore } from './previewStore';
import { createPanelViewStore } from './rowWindow';
import { NO_ROWS, allOfSection, clickWay, clickedRow, draggedFiles } from './rowSelection';
import type { RowSelection, SectionEntries } from './rowSelection';

function sameSet(a: ReadonlySet<string>, b: ReadonlySet<string>): boolean {
  if (a === b) return true;
  if (a.size !== b.size) return false;
  for (const value of a) if (!b.has(value)) return false;
  return true;
}

const selectedPaths = (selection: RowSelection) => selection.paths;

// Keys typed into a text field are the field's own.
function inTextField(target: EventTarget): boolean {
  return target instanceof HTMLElement && (target.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName));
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
  // The panel's own pick of rows, read by the row handlers as it is when they run.
  const [rows] = useState(() => createStore<RowSelection>(NO_ROWS));
  const selected = useStoreSlice(rows, selectedPaths);
  const sections: SectionEntries = useMemo(() => ({ video: scan.videos, image: scan.images }), [scan]);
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
    const chosen = (entry: { relative_path: string }) =>
      store.update((state) => focusItemWithFile(state, entry.relative_path, performance.now()));
    return {
      pointerAt: (entry, kind, event) => follow(entry, kind, event.clientX, event.clientY),
      left: () => preview.show(null),
      dragStarted: (entry, kind, event) => {
        const files = draggedFiles(rows.get(), sections, kind, entry);
        if (files.length === 1) writeDragPayload(event.dataTransfer, files[0]!);
        else writeDragPayloads(event.dataTransfer, files);
        // While dragging the browser sends no pointer events, so the preview would stay
        // behind at the row; it goes until the pointer comes back.
        preview.show(null);
      },
      clicked: (entry, kind, event) => {
        const way = clickWay(event);
        rows.update((selection) => clickedRow(selection, sections, kind, entry, way));
        if (way === 'only') chosen(entry);
      },
      chosen,
    };
  }, [preview, host, playRoot, store, rows, sections]);

  const onKeyDown = (event: KeyboardEvent) => {
    if (inTextField(event.target)) return;
    if (event.key === 'Escape' && rows.get().paths.size > 0) {
      rows.update((selection) => ({ ...selection, paths: NO_ROWS.paths }));
      return;
    }
    if ((event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === 'a') {
      // The section of the focused row, else that of the row last clicked.
      const focused = event.target instanceof Element ? event.target.closest('[data-kind]')?.getAttribute('data-kind') : null;
      const kind = isMediaKind(focused) ? focused : rows.get().anchor?.kind;
      event.preventDefault();
      if (kind) rows.update((selection) => allOfSection(selection, sections, kind));
    }
  };

  return (
    // Focusable, so that Ctrl/Cmd+A reaches the panel also after a click beside the rows.
    <div className="library-panel" ref={panel} tabIndex={-1} onKeyDown={onKeyDown}>
      <div className="library-panel__header">Library</div>
      <LibrarySection title="Videos" kind="video" entries={scan.videos} placed={placed} selected={selected} events={events} emptyText="No files in videos/" view={view} />
      <LibrarySection title="Images" kind="image" entries={scan.images} placed={placed} selected={selected} events={events} emptyText="No files in images/" view={view} />
      <HoverPreview store={preview} />
    </div>
  );
}
