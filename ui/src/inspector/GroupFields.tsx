import { useMemo } from 'react';

import type { ItemChanges } from '../editor/operations';
import { updateFieldsOfMany } from '../editor/groupOperations';
import { useEditorStore } from '../editor/useEditor';
import { imageTimeout, isImage, isReversePaired, isVideo } from '../playlist/itemRules';
import type { Int, Item } from '../playlist/types';
import { FULL_VOLUME, MUTED_NOTE } from './fields';
import { MIXED_TEXT, groupHeading, presence, sharedInt } from './groupValues';
import type { Presence } from './groupValues';
import { NumberField } from './NumberField';
import { BYTE_ENTRY, TIMEOUT_ENTRY, VOLUME_ENTRY } from './numberEntry';
import type { NumberEntry } from './numberEntry';

/** Stores the same changes into the given items, as one editor step. */
type StoreInto = (items: readonly Item[], changes: ItemChanges) => void;

// The fields several selected items share, each change stored into all of them at once.
// Fields that name one item (id, file, next, triggers) have no meaning for a group.
export function GroupFields({ items }: { items: readonly Item[] }) {
  const store = useEditorStore();
  const storeInto: StoreInto = useMemo(
    () => (targets, changes) => {
      const ids = targets.map((item) => item.id);
      store.update((state) => updateFieldsOfMany(state, ids, changes));
    },
    [store],
  );
  const allVideos = items.every(isVideo);
  const allImages = items.every(isImage);

  return (
    <div className="inspector-panel__body">
      <div className="inspector-panel__group-count">{groupHeading(items.length)}</div>
      <GroupOptionalByte field="on_start_send" items={items} storeInto={storeInto} />
      <GroupOptionalByte field="on_end_send" items={items} storeInto={storeInto} />
      {allVideos && (
        <>
          <div className="inspector-section-title">Video</div>
          <GroupVolume videos={items} storeInto={storeInto} />
        </>
      )}
      {allImages && (
        <>
          <div className="inspector-section-title">Image</div>
          <div className="inspector-field inspector-field--row">
            <span className="inspector-field__label">timeout (s)</span>
            <SharedNumber items={items} read={imageTimeout} entry={TIMEOUT_ENTRY} label="timeout (s)" onStore={(timeout) => storeInto(items, { timeout })} />
          </div>
        </>
      )}
    </div>
  );
}

function SharedNumber({
  items,
  read,
  entry,
  label,
  onStore,
}: {
  items: readonly Item[];
  read: (item: Item) => Int | undefined;
  entry: NumberEntry;
  label: string;
  onStore: (value: number) => void;
}) {
  const shared = sharedInt(items, read);
  const value = shared.mixed ? null : (shared.value ?? null);
  return <NumberField value={value} placeholder={shared.mixed ? MIXED_TEXT : undefined} entry={entry} label={label} onStore={onStore} />;
}

/** A checkbox on when all items hold the field, half on when only some do. */
function PresenceBox({
  label,
  held,
  disabled = false,
  onChange,
}: {
  label: string;
  held: Presence;
  disabled?: boolean;
  onChange: (on: boolean) => void;
}) {
  return (
    <label className="inspector-field__check">
      <input
        type="checkbox"
        checked={held === 'all'}
        ref={(box) => {
          if (box) box.indeterminate = held === 'some';
        }}
        aria-checked={held === 'some' ? 'mixed' : held === 'all'}
        disabled={disabled}
        onChange={(event) => onChange(event.target.checked)}
      />
      {label}
    </label>
  );
}

function byteChange(field: 'on_start_send' | 'on_end_send', value: number | undefined): ItemChanges {
  return field === 'on_start_send' ? { on_start_send: value } : { on_end_send: value };
}

function GroupOptionalByte({ field, items, storeInto }: { field: 'on_start_send' | 'on_end_send'; items: readonly Item[]; storeInto: StoreInto }) {
  const read = (item: Item) => item[field];
  const held = presence(items, read);
  return (
    <div className="inspector-field inspector-field--row">
      {/* Turning the field on gives 0 to the items without it and leaves the values of the others. */}
      <PresenceBox
        label={field}
        held={held}
        onChange={(on) =>
          on
            ? storeInto(
                items.filter((item) => read(item) === undefined),
                byteChange(field, 0),
              )
            : storeInto(items, byteChange(field, undefined))
        }
      />
      {held === 'all' && <SharedNumber items={items} read={read} entry={BYTE_ENTRY} label={field} onStore={(byte) => storeInto(items, byteChange(field, byte))} />}
    </div>
  );
}

const volumeOf = (item: Item) => item.volume;

// A reverse-paired video plays muted and keeps its stored volume untouched, as it does
// when it is inspected alone; the group's volume is that of the others.
function GroupVolume({ videos, storeInto }: { videos: readonly Item[]; storeInto: StoreInto }) {
  const unpaired = videos.filter((item) => !isReversePaired(item));
  if (unpaired.length === 0) {
    return (
      <div className="inspector-field inspector-field--row">
        <PresenceBox label="volume" held={presence(videos, volumeOf)} disabled onChange={() => {}} />
        <span className="inspector-field__note">{MUTED_NOTE}</span>
      </div>
    );
  }
  const held = presence(unpaired, volumeOf);
  return (
    <div className="inspector-field inspector-field--row">
      <PresenceBox
        label="volume"
        held={held}
        onChange={(on) =>
          on
            ? storeInto(
                unpaired.filter((item) => item.volume === undefined),
                { volume: FULL_VOLUME },
              )
            : storeInto(unpaired, { volume: undefined })
        }
      />
      {held === 'all' && <SharedNumber items={unpaired} read={volumeOf} entry={VOLUME_ENTRY} label="volume" onStore={(volume) => storeInto(unpaired, { volume })} />}
    </div>
  );
}
