import type { CSSProperties } from 'react';

import type { TimeTrigger } from '../playlist/types';
import type { ItemEditing } from './itemEditing';
import { NumberField } from './NumberField';
import { BYTE_ENTRY, ELAPSED_MS_ENTRY } from './numberEntry';
import { RemoveTriggerButton, TriggerListFrame, useTriggerListEditing } from './triggerList';
import { addTimeTrigger, lengthNote, pastTheEnd, removeAt, sortTimeTriggers, timeTriggerDisplayOrder } from './triggers';
import type { VideoLength } from './triggers';

interface TimeTriggersProps {
  triggers: readonly TimeTrigger[];
  /** The video's length, against which rows past its end are marked. */
  length: VideoLength;
  editing: ItemEditing;
}

// Rows are shown sorted by elapsed_ms while the stored list is sorted only when an
// elapsed_ms field loses focus. A row therefore moves while the author types in it; it
// moves on screen only (CSS `order`), never in the DOM, because a browser takes the
// focus away from a field whose node is moved. The DOM keeps the rows in the order they
// first appeared.
export function TimeTriggers({ triggers, length, editing }: TimeTriggersProps) {
  const { rowKeys, change, edit } = useTriggerListEditing('time_triggers', triggers, editing);
  const late = pastTheEnd(triggers, length);
  const shownAt: number[] = [];
  timeTriggerDisplayOrder(triggers).forEach((stored, shown) => (shownAt[stored] = shown));
  const domOrder = triggers.map((_, at) => at).sort((a, b) => rowKeys[a]! - rowKeys[b]!);

  return (
    <TriggerListFrame
      field="time_triggers"
      kind="time"
      columns={['On elapsed (ms)', 'Send value']}
      empty={triggers.length === 0}
      note={lengthNote(length)}
      onAdd={() => change(addTimeTrigger)}
    >
      {triggers.length > 0 && (
        <div className="inspector-trigger-list">
          {domOrder.map((at) => {
            const trigger = triggers[at]!;
            const style: CSSProperties = { order: shownAt[at] };
            return (
              <div
                key={rowKeys[at]}
                className={`inspector-trigger-row inspector-trigger-row--time${late[at] ? ' inspector-trigger-row--warning' : ''}`}
                style={style}
                title={late[at] ? 'After the end of the video' : undefined}
              >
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
                <RemoveTriggerButton onRemove={() => change((list) => removeAt(list, at))} />
              </div>
            );
          })}
        </div>
      )}
    </TriggerListFrame>
  );
}
