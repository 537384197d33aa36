import { memo } from 'react';
import type { DragEvent, PointerEvent } from 'react';

import type { MediaEntry } from '../app/playRootTypes';
import type { MediaKind } from '../playlist/types';

/** What rows report; one object for all rows, so that rows redraw only when their own entry or mark changes. */
export interface RowEvents {
  pointerAt(entry: MediaEntry, kind: MediaKind, event: PointerEvent): void;
  left(): void;
  dragStarted(entry: MediaEntry, kind: MediaKind, event: DragEvent): void;
}

const ICONS: Record<MediaKind, string> = { video: '🎬', image: '🖼️' };

interface SectionProps {
  title: string;
  kind: MediaKind;
  entries: readonly MediaEntry[];
  placed: ReadonlySet<string>;
  events: RowEvents;
  emptyText: string;
}

export const LibrarySection = memo(function LibrarySection({ title, kind, entries, placed, events, emptyText }: SectionProps) {
  return (
    <section className="library-panel__section" aria-label={title}>
      <div className="library-panel__section-title">
        {title} <span className="library-panel__count">{entries.length}</span>
      </div>
      {entries.length === 0 ? (
        <div className="library-panel__empty">{emptyText}</div>
      ) : (
        <ul className="library-panel__list">
          {entries.map((entry, index) => (
            // Names are unique within a folder, but the index keeps keys unique even if a
            // listing ever repeated one.
            <LibraryRow key={`${index}:${entry.relative_path}`} entry={entry} kind={kind} placed={placed.has(entry.relative_path)} events={events} />
          ))}
        </ul>
      )}
    </section>
  );
});

interface RowProps {
  entry: MediaEntry;
  kind: MediaKind;
  placed: boolean;
  events: RowEvents;
}

const LibraryRow = memo(function LibraryRow({ entry, kind, placed, events }: RowProps) {
  return (
    <li
      className={placed ? 'library-panel__item library-panel__item--placed' : 'library-panel__item'}
      draggable
      onPointerEnter={(event) => events.pointerAt(entry, kind, event)}
      onPointerMove={(event) => events.pointerAt(entry, kind, event)}
      onPointerLeave={events.left}
      onDragStart={(event) => events.dragStarted(entry, kind, event)}
      onDragEnd={events.left}
    >
      <span className="library-panel__item-icon" aria-hidden="true">
        {ICONS[kind]}
      </span>
      <span className="library-panel__item-name">{entry.name}</span>
      {placed && (
        <span className="library-panel__item-check" aria-label="placed">
          ✓
        </span>
      )}
    </li>
  );
});
