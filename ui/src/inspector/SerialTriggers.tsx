import type { SerialTrigger } from '../playlist/types';
import type { DropdownOption } from './Dropdown';
import { Dropdown } from './Dropdown';
import { useEntryKeys } from './entryKeys';
import { NO_TARGET_LABEL } from './fields';
import type { ItemEditing } from './itemEditing';
import { NumberField } from './NumberField';
import { BYTE_ENTRY } from './numberEntry';
import { addSerialTrigger, removeAt, replaceAt, serialRowStyles } from './triggers';

interface SerialTriggersProps {
  triggers: readonly SerialTrigger[];
  itemOptions: readonly DropdownOption[];
  editing: ItemEditing;
}

export function SerialTriggers({ triggers, itemOptions, editing }: SerialTriggersProps) {
  const keys = useEntryKeys<SerialTrigger>();
  const rowKeys = keys.keysOf(triggers);
  const styles = serialRowStyles(triggers);
  const targetOptions = [{ value: '', label: NO_TARGET_LABEL }, ...itemOptions];

  // Every change stores the whole new list, built on the list as stored now.
  const change = (make: (list: readonly SerialTrigger[]) => readonly SerialTrigger[]) => {
    const item = editing.current();
    if (item) editing.update({ serial_triggers: make(item.serial_triggers) });
  };
  const edit = (at: number, patch: Partial<SerialTrigger>) =>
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
        <span className="inspector-field__label">serial_triggers</span>
        <button type="button" className="inspector-add-btn" onClick={() => change(addSerialTrigger)}>
          + add
        </button>
      </div>
      {triggers.length > 0 && (
        <div className="inspector-trigger-header inspector-trigger-header--serial">
          <span>On receiving</span>
          <span>Jump to</span>
          <span />
        </div>
      )}
      {triggers.map((trigger, at) => (
        <div
          key={rowKeys[at]}
          className={`inspector-trigger-row inspector-trigger-row--serial${styles[at] ? ` inspector-trigger-row--${styles[at]}` : ''}`}
        >
          <NumberField value={trigger.receive} entry={BYTE_ENTRY} label="receive" onStore={(receive) => edit(at, { receive })} />
          <Dropdown options={targetOptions} stored={trigger.jump_to} label="jump_to" onChoose={(jump_to) => edit(at, { jump_to })} />
          <button type="button" className="inspector-delete-btn" aria-label="Remove trigger" onClick={() => change((list) => removeAt(list, at))}>
            ✕
          </button>
        </div>
      ))}
    </div>
  );
}
