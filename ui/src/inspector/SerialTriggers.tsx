import { useMemo, useState } from 'react';

import type { SerialTrigger } from '../playlist/types';
import type { DropdownOption, UnmatchedLabel } from './Dropdown';
import { Dropdown } from './Dropdown';
import { NO_TARGET_LABEL } from './fields';
import type { ItemEditing } from './itemEditing';
import { NumberField } from './NumberField';
import { BYTE_ENTRY } from './numberEntry';
import { RemoveTriggerButton, TriggerListFrame, useTriggerListEditing } from './triggerList';
import { addSerialTrigger, removeAt, serialRowStyles } from './triggers';

interface SerialTriggersProps {
  triggers: readonly SerialTrigger[];
  itemOptions: readonly DropdownOption[];
  /** What a long target list's filter also matches an item by. */
  filterTextOf: () => (value: string) => string;
  /** How a target no option carries shows. */
  describeUnmatched: (stored: string) => UnmatchedLabel;
  editing: ItemEditing;
}

export function SerialTriggers({ triggers, itemOptions, filterTextOf, describeUnmatched, editing }: SerialTriggersProps) {
  const { rowKeys, change, edit } = useTriggerListEditing('serial_triggers', triggers, editing);
  const styles = serialRowStyles(triggers);
  // The row "+ add" made takes the keyboard, so the author types its byte straight away.
  const [added, setAdded] = useState<SerialTrigger | null>(null);
  const targetOptions = useMemo(() => [{ value: '', label: NO_TARGET_LABEL }, ...itemOptions], [itemOptions]);

  return (
    <TriggerListFrame
      field="serial_triggers"
      kind="serial"
      columns={['On receiving', 'Jump to']}
      empty={triggers.length === 0}
      onAdd={() =>
        change((list) => {
          const next = addSerialTrigger(list);
          setAdded(next[next.length - 1] ?? null);
          return next;
        })
      }
    >
      {triggers.map((trigger, at) => (
        <div
          key={rowKeys[at]}
          className={`inspector-trigger-row inspector-trigger-row--serial${styles[at] ? ` inspector-trigger-row--${styles[at]}` : ''}`}
        >
          <NumberField
            value={trigger.receive}
            entry={BYTE_ENTRY}
            label="receive"
            focusWhenShown={trigger === added}
            onStore={(receive) => edit(at, { receive })}
          />
          <Dropdown
            options={targetOptions}
            stored={trigger.jump_to}
            label="jump_to"
            filterTextOf={filterTextOf}
            describeUnmatched={describeUnmatched}
            onChoose={(jump_to) => edit(at, { jump_to })}
          />
          <RemoveTriggerButton onRemove={() => change((list) => removeAt(list, at))} />
        </div>
      ))}
    </TriggerListFrame>
  );
}
