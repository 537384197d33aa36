import { memo, useCallback, useLayoutEffect, useRef, useState, useSyncExternalStore } from 'react';
import type { DragEvent, MouseEvent, PointerEvent } from 'react';

import { ShownName } from '../names/ShownName';
import { shownName } from '../names/nameText';
import type { MediaKind } from '../playlist/itemRules';
import { isUsableEntry } from '../playlist/playRoot';
import type { MediaEntry } from '../playlist/playRoot';
import { DRAW_WHOLE_UP_TO, rowRange } from './rowWindow';
import type { PanelViewStore } from './rowWindow';

/** What rows report; one object for all rows, so that rows redraw only when their own entry or mark changes. */
export interface RowEvents {
  readonly pointerAt: (entry: MediaEntry, kind: MediaKind, event: PointerEvent) => void;
  readonly left: () => void;
  readonly dragStarted: (entry: MediaEntry, kind: MediaKind, event: DragEvent) => void;
  /** A click, with the keys held picking how the row joins the selection. */
  readonly clicked: (entry: MediaEntry, kind: MediaKind, event: MouseEvent) => void;
  /** Enter on the focused row, or a plain click: the author wants to see where the file is used. */
  readonly chosen: (entry: MediaEntry) => void;
}

const ICONS: Record<MediaKind, string> = { video: '🎬', image: '🖼️' };

export const NAME_NOT_UTF8_HINT = 'rename this file: its name is not valid UTF-8';

// What a row measures with the UI font; the first drawn row corrects it before anything
// is painted.
const ROW_HEIGHT_GUESS = 26;

interface SectionProps {
  title: string;
  kind: MediaKind;
  entries: readonly MediaEntry[];
  placed: ReadonlySet<string>;
  /** The rows the author picked, by relative path. */
  selected: ReadonlySet<string>;
  events: RowEvents;
  emptyText: string;
  /** The panel's scrolling, for drawing long lists in part; none draws every row. */
  view: PanelViewStore | null;
}

export const LibrarySection = memo(function LibrarySection({ title, kind, entries, placed, selected, events, emptyText, view }: SectionProps) {
  return (
    <section className="library-panel__section" aria-label={title} data-kind={kind}>
      <div className="library-panel__section-title">
        {title} <span className="library-panel__count">{entries.length}</span>
      </div>
      {entries.length === 0 ? (
        <div className="library-panel__empty">{emptyText}</div>
      ) : (
        <RowList entries={entries} kind={kind} placed={placed} selected={selected} events={events} view={entries.length > DRAW_WHOLE_UP_TO ? view : null} />
      )}
    </section>
  );
});

const noView: PanelViewStore = { get: () => ({ scrollTop: 0, height: 0 }), set: () => {}, subscribe: () => () => {} };

function RowList({ entries, kind, placed, selected, events, view }: Omit<SectionProps, 'title' | 'emptyText'>) {
  const list = useRef<HTMLUListElement>(null);
  const [rowHeight, setRowHeight] = useState(ROW_HEIGHT_GUESS);
  const windowed = view !== null;
  const store = view ?? noView;
  // Where the list starts in the panel, taken each time the panel scrolls or resizes,
  // never while drawing.
  const listTop = useRef(0);
  const subscribe = useCallback(
    (changed: () => void) => {
      const measure = () => (listTop.current = list.current?.offsetTop ?? 0);
      measure();
      return store.subscribe(() => {
        measure();
        changed();
      });
    },
    [store],
  );
  // The range as text, so that a scroll within the same rows redraws nothing.
  const range = useSyncExternalStore(subscribe, () => {
    if (!windowed) return `0:${entries.length}`;
    const { scrollTop, height } = store.get();
    const { first, end } = rowRange(entries.length, rowHeight, listTop.current, scrollTop, height);
    return `${first}:${end}`;
  });
  const [first, end] = range.split(':').map(Number) as [number, number];

  useLayoutEffect(() => {
    const row = list.current?.firstElementChild as HTMLElement | null | undefined;
    if (windowed && row && row.offsetHeight > 0 && row.offsetHeight !== rowHeight) setRowHeight(row.offsetHeight);
  }, [windowed, rowHeight, first]);

  const rows = [];
  for (let index = first; index < end; index++) {
    const entry = entries[index]!;
    rows.push(
      // Names are unique within a folder, but the index keeps keys unique even if a
      // listing ever repeated one.
      <LibraryRow
        key={`${index}:${entry.relative_path}`}
        entry={entry}
        kind={kind}
        placed={placed.has(entry.relative_path)}
        selected={selected.has(entry.relative_path)}
        events={events}
        top={windowed ? index * rowHeight : null}
        position={windowed ? { index, count: entries.length } : null}
      />,
    );
  }
  return (
    <ul className="library-panel__list" ref={list} style={windowed ? { position: 'relative', height: entries.length * rowHeight } : undefined}>
      {rows}
    </ul>
  );
}

interface RowProps {
  entry: MediaEntry;
  kind: MediaKind;
  placed: boolean;
  selected: boolean;
  events: RowEvents;
  /** Where a row of a partly drawn list stands in its list; none in a list drawn whole. */
  top: number | null;
  position: { index: number; count: number } | null;
}

function rowClass(placed: boolean, selected: boolean, usable: boolean): string {
  let className = 'library-panel__item';
  if (placed) className += ' library-panel__item--placed';
  if (selected) className += ' library-panel__item--selected';
  if (!usable) className += ' library-panel__item--unusable';
  return className;
}

const LibraryRow = memo(
  function LibraryRow({ entry, kind, placed, selected, events, top, position }: RowProps) {
    // A file whose name is not UTF-8 stays listed, so the author sees why it is missing
    // from the playlist, but cannot be placed: the playlist could not name it.
    const usable = isUsableEntry(entry);
    return (
      <li
        className={rowClass(placed, selected, usable)}
        aria-selected={selected}
        style={top === null ? undefined : { position: 'absolute', top, left: 0, right: 0 }}
        aria-setsize={position?.count}
        aria-posinset={position === null ? undefined : position.index + 1}
        aria-disabled={usable ? undefined : true}
        title={usable ? undefined : NAME_NOT_UTF8_HINT}
        draggable={usable}
        onPointerEnter={usable ? (event) => events.pointerAt(entry, kind, event) : undefined}
        onPointerMove={usable ? (event) => events.pointerAt(entry, kind, event) : undefined}
        onPointerLeave={events.left}
        onDragStart={(event) => {
          if (usable) events.dragStarted(entry, kind, event);
          else event.preventDefault();
        }}
        onDragEnd={events.left}
        onClick={(event) => events.clicked(entry, kind, event)}
        tabIndex={0}
        onKeyDown={(event) => {
          if (event.key === 'Enter') events.chosen(entry);
        }}
      >
        <span className="library-panel__item-icon" aria-hidden="true">
          {ICONS[kind]}
        </span>
        <span className="library-panel__item-name" title={usable ? shownName(entry.name) : undefined}>
          <ShownName text={entry.name} />
        </span>
        {!usable && (
          <span className="library-panel__item-warning" aria-label={NAME_NOT_UTF8_HINT}>
            ⚠
          </span>
        )}
        {placed && (
          <span className="library-panel__item-check" aria-label="placed">
            ✓
          </span>
        )}
      </li>
    );
  },
  (a, b) =>
    a.entry === b.entry &&
    a.kind === b.kind &&
    a.placed === b.placed &&
    a.selected === b.selected &&
    a.events === b.events &&
    a.top === b.top &&
    a.position?.index === b.position?.index &&
    a.position?.count === b.position?.count,
);
