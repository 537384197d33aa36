import type { ReactNode } from 'react';

import type { Item } from '../playlist/types';
import { useEntryKeys } from './entryKeys';
import type { ItemEditing } from './itemEditing';
import { replaceAt } from './triggers';

type TriggerField = 'serial_triggers' | 'time_triggers';
type TriggerOf<F extends TriggerField> = Item[F][number];
type TriggerListChange<T> = (make: (list: readonly T[]) => readonly T[]) => void;

export interface TriggerListEditing<T> {
  /** A stable key for each row, handed on when a row is edited. */
  rowKeys: number[];
  /** Stores the whole new list, built on the list as stored now; a list that comes back unchanged stores nothing. */
  change: TriggerListChange<T>;
  readonly edit: (at: number, patch: Partial<T>) => void;
}

export function useTriggerListEditing<F extends TriggerField>(
  field: F,
  triggers: readonly TriggerOf<F>[],
  editing: ItemEditing,
): TriggerListEditing<TriggerOf<F>> {
  type T = TriggerOf<F>;
  const keys = useEntryKeys<T>();
  const change: TriggerListChange<T> = (make) => {
    const item = editing.current();
    if (!item) return;
    const list = item[field] as readonly T[];
    const next = make(list);
    if (next !== list) editing.update({ [field]: next });
  };
  return {
    rowKeys: keys.keysOf(triggers),
    change,
    edit: (at, patch) =>
      change((list) => {
        const old = list[at];
        if (!old) return list;
        const edited = { ...old, ...patch };
        keys.handOn(old, edited);
        return replaceAt(list, at, edited);
      }),
  };
}

interface TriggerListFrameProps {
  field: TriggerField;
  kind: 'serial' | 'time';
  /** The column titles over the rows, shown once there is a row. */
  columns: readonly [string, string];
  empty: boolean;
  /** Shown beside the field's name. */
  note?: string;
  readonly onAdd: () => void;
  children: ReactNode;
}

export function TriggerListFrame({ field, kind, columns, empty, note, onAdd, children }: TriggerListFrameProps) {
  return (
    <div className="inspector-field">
      <div className="inspector-field__label-row">
        <span className="inspector-field__label">{field}</span>
        {note && <span className="inspector-field__note inspector-trigger-note">{note}</span>}
        <button type="button" className="pill-button inspector-add-btn" onClick={onAdd}>
          + add
        </button>
      </div>
      {!empty && (
        <div className={`inspector-trigger-header inspector-trigger-header--${kind}`}>
          <span>{columns[0]}</span>
          <span>{columns[1]}</span>
          <span />
        </div>
      )}
      {children}
    </div>
  );
}

export function RemoveTriggerButton({ onRemove }: { onRemove: () => void }) {
  return (
    <button type="button" className="quiet-button inspector-delete-btn" aria-label="Remove trigger" onClick={onRemove}>
      ✕
    </button>
  );
}
