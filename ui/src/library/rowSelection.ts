// The rows the author has picked in the library, to drag several files at once. Kept by
// relative path; a range or "all" stays within one section, as the author sees it listed.
import type { DragPayload } from '../playlist/dragPayload';
import type { MediaKind } from '../playlist/itemRules';
import { isUsableEntry } from '../playlist/playRoot';
import type { MediaEntry } from '../playlist/playRoot';

export interface RowSelection {
  readonly paths: ReadonlySet<string>;
  /** The row a Shift+click counts from: the last one clicked without Shift. */
  readonly anchor: { readonly kind: MediaKind; readonly path: string } | null;
}

/** How a click picks: alone, a range from the anchor, or in and out of the rest. */
export type ClickWay = 'only' | 'range' | 'toggle';

export type SectionEntries = Readonly<Record<MediaKind, readonly MediaEntry[]>>;

export const NO_ROWS: RowSelection = { paths: new Set(), anchor: null };

/** The way a click with these keys held picks; Shift wins over Ctrl/Cmd. */
export function clickWay(keys: { shiftKey: boolean; ctrlKey: boolean; metaKey: boolean }): ClickWay {
  if (keys.shiftKey) return 'range';
  if (keys.ctrlKey || keys.metaKey) return 'toggle';
  return 'only';
}

function usablePaths(entries: readonly MediaEntry[]): Set<string> {
  const paths = new Set<string>();
  for (const entry of entries) if (isUsableEntry(entry)) paths.add(entry.relative_path);
  return paths;
}

/**
 * The selection after a click on `entry` of the `kind` section. A file that cannot be
 * placed is never selected: a selection exists to be dragged onto the canvas.
 */
export function clickedRow(selection: RowSelection, sections: SectionEntries, kind: MediaKind, entry: MediaEntry, way: ClickWay): RowSelection {
  return unlessSame(selection, picked(selection, sections, kind, entry, way));
}

// The selection as it was when a click picked the same rows again, so that nothing redraws.
function unlessSame(before: RowSelection, after: RowSelection): RowSelection {
  const sameAnchor = before.anchor?.kind === after.anchor?.kind && before.anchor?.path === after.anchor?.path;
  if (!sameAnchor || before.paths.size !== after.paths.size) return after;
  for (const path of after.paths) if (!before.paths.has(path)) return after;
  return before;
}

function picked(selection: RowSelection, sections: SectionEntries, kind: MediaKind, entry: MediaEntry, way: ClickWay): RowSelection {
  const path = entry.relative_path;
  const usable = isUsableEntry(entry);
  const anchor = { kind, path };
  if (way === 'range' && selection.anchor?.kind === kind) {
    const entries = sections[kind];
    const from = entries.findIndex((each) => each.relative_path === selection.anchor!.path);
    const to = entries.findIndex((each) => each.relative_path === path);
    if (from >= 0 && to >= 0) {
      return { paths: usablePaths(entries.slice(Math.min(from, to), Math.max(from, to) + 1)), anchor: selection.anchor };
    }
  }
  if (way === 'toggle') {
    const paths = new Set(selection.paths);
    if (paths.has(path)) paths.delete(path);
    else if (usable) paths.add(path);
    return { paths, anchor };
  }
  return { paths: usable ? new Set([path]) : new Set(), anchor };
}

/** Every row of one section; the anchor moves there so that a later Shift+click stays in it. */
export function allOfSection(selection: RowSelection, sections: SectionEntries, kind: MediaKind): RowSelection {
  const entries = sections[kind];
  const anchor = selection.anchor?.kind === kind ? selection.anchor : entries[0] ? { kind, path: entries[0].relative_path } : null;
  return unlessSame(selection, { paths: usablePaths(entries), anchor });
}

/**
 * What a drag that starts on `entry` carries: every selected file in the library's order
 * (videos, then images, each as listed) when the row is one of the selection, else the
 * row alone.
 */
export function draggedFiles(selection: RowSelection, sections: SectionEntries, kind: MediaKind, entry: MediaEntry): DragPayload[] {
  if (!selection.paths.has(entry.relative_path)) return [{ relativePath: entry.relative_path, kind }];
  const payloads: DragPayload[] = [];
  for (const section of ['video', 'image'] as const) {
    for (const each of sections[section]) {
      if (selection.paths.has(each.relative_path) && isUsableEntry(each)) payloads.push({ relativePath: each.relative_path, kind: section });
    }
  }
  return payloads;
}
