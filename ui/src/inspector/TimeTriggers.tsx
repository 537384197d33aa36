import type { CSSProperties } from 'react';

import type { TimeTrigger } from '../playlist/types';
import { useEntryKeys } from './entryKeys';
import type { ItemEditing } from './itemEditing';
import { NumberField } from './NumberField';
import { BYTE_ENTRY, ELAPSED_MS_ENTRY } from './numberEntry';
import { addTimeTrigger, removeAt, replaceAt, sortTimeTriggers, timeTriggerDisplayOrder } from './triggers';

interface TimeTriggersProps {
  triggers: readonly TimeTrigger[];
  editing: ItemEditing;
}

// Rows are shown sorted by elapsed_ms while the stored list is sorted only when an
// elapsed_ms field loses focus. A row therefore moves while the author types in it; it
// moves on screen only (CSS `order`), never in the DOM, because a browser takes the
// focus away from a field whose node is moved. The DOM keeps the rows in the order they
// first appeared.
export function TimeTriggers({ triggers, editing }: TimeTriggersProps) {
  const keys = useEntryKeys<TimeTrigger>();
  const rowKeys = keys.keysOf(triggers);
  const shownAt: number[] = [];
  timeTriggerDisplayOrder(triggers).forEach((stored, shown) => (shownAt[stored] = shown));
  const domOrder = triggers.map((_, at) => at).sort((a, b) => rowKeys[a]! - rowKeys[b]!);

  const change = (make: (list: readonly TimeTrigger[]) => readonly TimeTrigger[]) => {
    const item = editing.current();
    if (!item) return;
    const next = make(item.time_triggers);
    if (next !== item.time_triggers) editing.update({ time_triggers: next });
  };
  const edit = (at: number, patch: Partial<TimeTrigger>) =>
    change((list) => {
      const old = list[at];
      if (!old) return list;
      const edited = { ...old, ...patch };
      keys.handOn(old, edited);
      return replaceAt(list, at, edited);
    });

  return (
    <div className="inspector-field">
      <div className="inspector-field__label-row">
        <span className="inspector-field__label">time_triggers</span>
        <button type="button" className="inspector-add-btn" onClick={() => change(addTimeTrigger)}>
          + add
        </button>
      </div>
      {triggers.length > 0 && (
        <div className="inspector-trigger-header inspector-trigger-header--time">
          <span>On elapsed (ms)</span>
          <span>Send value</span>
          <span />
        </div>
      )}
      {triggers.length > 0 && (
        <div className="inspector-trigger-list">
          {domOrder.map((at) => {
            const trigger = triggers[at]!;
            const style: CSSProperties = { order: shownAt[at] };
            return (
              <div key={rowKeys[at]} className="inspector-trigger-row inspector-trigger-row--time" style={style}>
                <NumberField
                  value={trigger.elapsed_ms}
                  entry={ELAPSED_MS_ENTRY}
                  label="elapsed_ms"
                  wide
                  onStore={(elapsed_ms) => edit(at, { elapsed_ms })}
                  // Sorting an already sorted list gives the same list: nothing is stored.
                  onBlur={() => change(sortTimeTriggers)}
                />
                <NumberField value={trigger.send} entry={BYTE_ENTRY} label="send" onStore={(send) => edit(at, { send })} />
                <button type="button" className="inspector-delete-btn" aria-label="Remove trigger" onClick={() => change((list) => removeAt(list, at))}>
                  ✕
                </button>
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
}
