import { useCallback, useMemo } from 'react';

import { selectedIsStart, selectedItem } from '../editor/derived';
import { setPlayStart, updateFields } from '../editor/operations';
import type { EditorState } from '../editor/state';
import { useEditor, useEditorModel, useEditorStore } from '../editor/useEditor';
import { ShownName } from '../names/ShownName';
import { shownName } from '../names/nameText';
import { imageTimeout, isImage, isReversePaired, isVideo } from '../playlist/itemRules';
import { isUsableEntry } from '../playlist/playRoot';
import { editorBaseName, makeResolver } from '../playlist/references';
import type { Int, Item } from '../playlist/types';
import type { DropdownOption } from './Dropdown';
import { Dropdown } from './Dropdown';
import { GroupFields } from './GroupFields';
import {
  EMPTY_PANEL_TEXT,
  FULL_VOLUME,
  IGNORED_NOTE,
  MUTED_NOTE,
  NO_NEXT_LABEL,
  firstScannedVideo,
  relinkSubfolder,
  storedReferenceLabel,
} from './fields';
import type { ItemEditing } from './itemEditing';
import { NumberField } from './NumberField';
import { BYTE_ENTRY, TIMEOUT_ENTRY, VOLUME_ENTRY } from './numberEntry';
import { SerialTriggers } from './SerialTriggers';
import { TimeTriggers } from './TimeTriggers';
import { useInspectorFlows } from './useInspectorFlows';
import { useVideoLength } from './useVideoLength';

// The selected items when there are several, in document order; null for one or none.
function selectedGroup(state: EditorState): readonly Item[] | null {
  const { selectedIds } = state;
  if (selectedIds.size < 2) return null;
  const items = state.document.playlist.filter((item) => selectedIds.has(item.id));
  return items.length < 2 ? null : items;
}

function sameItems(a: readonly Item[] | null, b: readonly Item[] | null): boolean {
  if (a === null || b === null) return a === b;
  return a.length === b.length && a.every((item, at) => item === b[at]);
}

// The right panel: every field of the selected item, or the fields several selected items
// share; each change stored at once.
export function InspectorPanel() {
  const item = useEditor(selectedItem);
  const group = useEditor(selectedGroup, sameItems);
  return (
    <div className="inspector-panel">
      <div className="inspector-panel__header">Inspector</div>
      {group ? (
        <GroupFields items={group} />
      ) : item ? (
        <ItemFields key={item.id} item={item} />
      ) : (
        <div className="inspector-panel__empty">{EMPTY_PANEL_TEXT}</div>
      )}
    </div>
  );
}

const scannedVideos = (state: EditorState) => state.scan.videos;

const sameTexts = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((text, at) => text === b[at]);

/**
 * The item's references that are no item's id but name one by its file's name. Only
 * those references are resolved, and only when there are any, so that typing into a
 * field of an item whose links are all ids costs nothing more.
 */
function useFileNameTargets(item: Item, ids: ReadonlySet<string>): readonly string[] {
  const refs = [item.next ?? '', ...item.serial_triggers.map((trigger) => trigger.jump_to)].filter(
    (ref) => ref !== '' && !ids.has(ref),
  );
  const key = refs.join('\u0000');
  const select = useCallback(
    (state: EditorState) => {
      if (key === '') return [];
      const resolve = makeResolver(state.document.playlist);
      return key.split('\u0000').filter((ref) => resolve(ref) >= 0);
    },
    [key],
  );
  return useEditor(select, sameTexts);
}

// Its own component, so that only a video's fields read its length.
function VideoTimeTriggers({ item, editing }: { item: Item; editing: ItemEditing }) {
  const length = useVideoLength(item.file);
  return <TimeTriggers triggers={item.time_triggers} length={length} editing={editing} />;
}

function ItemFields({ item }: { item: Item }) {
  const store = useEditorStore();
  const isStart = useEditor(selectedIsStart);
  const ids = useEditor(useEditorModel().itemIds);
  const scanned = useEditor(scannedVideos);
  // The videos a reversed_file can name: not those whose names had to be repaired.
  const videos = useMemo(() => scanned.filter(isUsableEntry), [scanned]);
  const { id } = item;
  const idSet = useMemo(() => new Set(ids), [ids]);
  const fileNameTargets = useFileNameTargets(item, idSet);
  const describeReference = useCallback(
    (ref: string) => storedReferenceLabel(ref, idSet.has(ref) || fileNameTargets.includes(ref)),
    [idSet, fileNameTargets],
  );

  const editing: ItemEditing = useMemo(
    () => ({
      current: () => store.get().document.playlist.find((entry) => entry.id === id),
      update: (changes) => store.update((state) => updateFields(state, id, changes)),
    }),
    [store, id],
  );
  // The file names a long list's filter also matches items by, read when the author filters.
  const fileNameOf = useMemo(
    () => () => {
      const names = new Map<string, string>();
      for (const each of store.get().document.playlist) if (!names.has(each.id)) names.set(each.id, editorBaseName(each.file));
      return (value: string) => names.get(value) ?? '';
    },
    [store],
  );
  const flows = useInspectorFlows();
  const itemOptions: DropdownOption[] = useMemo(() => ids.map((each) => ({ value: each, label: each })), [ids]);
  const nextOptions = useMemo(() => [{ value: '', label: NO_NEXT_LABEL }, ...itemOptions], [itemOptions]);
  const videoOptions = useMemo(() => videos.map((entry) => ({ value: entry.relative_path, label: entry.name })), [videos]);
  const paired = isReversePaired(item);

  return (
    <div className="inspector-panel__body">
      <div className="inspector-field inspector-field--row">
        <span className="inspector-field__label">id</span>
        <span className="inspector-field__value" title={shownName(id)}>
          <ShownName text={id} />
        </span>
      </div>

      <div className="inspector-field inspector-field--row">
        <span className="inspector-field__label">file</span>
        <span className="inspector-field__value" title={shownName(item.file)}>
          <ShownName text={item.file} />
        </span>
        <button type="button" className="pill-button inspector-locate-btn" onClick={() => flows.relink(id, relinkSubfolder(item))}>
          locate file…
        </button>
      </div>

      <div className="inspector-field inspector-field--row">
        <label className="inspector-field__check">
          <input type="radio" checked={isStart} onChange={() => store.update((state) => setPlayStart(state, id))} />
          play_start
        </label>
      </div>

      <div className="inspector-field inspector-field--row">
        <span className="inspector-field__label">next</span>
        <Dropdown
          options={nextOptions}
          stored={item.next}
          label="next"
          filterTextOf={fileNameOf}
          describeUnmatched={describeReference}
          onChoose={(next) => editing.update({ next: next === '' ? undefined : next })}
        />
      </div>

      <OptionalByte field="on_start_send" value={item.on_start_send} editing={editing} />
      <OptionalByte field="on_end_send" value={item.on_end_send} editing={editing} />

      <SerialTriggers
        triggers={item.serial_triggers}
        itemOptions={itemOptions}
        filterTextOf={fileNameOf}
        describeUnmatched={describeReference}
        editing={editing}
      />

      {isVideo(item) && (
        <>
          <div className="inspector-section-title">Video</div>
          <div className="inspector-field inspector-field--row">
            <label className="inspector-field__check">
              <input
                type="checkbox"
                checked={item.volume !== undefined}
                disabled={paired}
                onChange={(event) => editing.update({ volume: event.target.checked ? FULL_VOLUME : undefined })}
              />
              volume
            </label>
            {paired ? (
              <span className="inspector-field__note">{MUTED_NOTE}</span>
            ) : (
              item.volume !== undefined && (
                <NumberField value={item.volume} entry={VOLUME_ENTRY} label="volume" onStore={(volume) => editing.update({ volume })} />
              )
            )}
          </div>
          <div className="inspector-field inspector-field--row">
            <label className="inspector-field__check">
              <input
                type="checkbox"
                checked={paired}
                onChange={(event) =>
                  editing.update({ reversed_file: event.target.checked ? firstScannedVideo(videos) : undefined })
                }
              />
              reversed_file
            </label>
            {paired && (
              <Dropdown
                options={videoOptions}
                stored={item.reversed_file}
                label="reversed_file"
                onChoose={(reversed_file) => editing.update({ reversed_file })}
              />
            )}
          </div>
          {paired ? (
            <div className="inspector-field">
              <span className="inspector-field__label">time_triggers</span>
              <span className="inspector-field__note">{IGNORED_NOTE}</span>
            </div>
          ) : (
            <VideoTimeTriggers item={item} editing={editing} />
          )}
        </>
      )}

      {isImage(item) && (
        <>
          <div className="inspector-section-title">Image</div>
          <div className="inspector-field inspector-field--row">
            <span className="inspector-field__label">timeout (s)</span>
            <NumberField
              value={imageTimeout(item)}
              entry={TIMEOUT_ENTRY}
              label="timeout (s)"
              onStore={(timeout) => editing.update({ timeout })}
            />
          </div>
        </>
      )}

      <button type="button" className="inspector-delete-item-btn" onClick={() => flows.confirmDelete(id)}>
        Delete item
      </button>
    </div>
  );
}

function byteChange(field: 'on_start_send' | 'on_end_send', value: number | undefined) {
  return field === 'on_start_send' ? { on_start_send: value } : { on_end_send: value };
}

function OptionalByte({ field, value, editing }: { field: 'on_start_send' | 'on_end_send'; value: Int | undefined; editing: ItemEditing }) {
  return (
    <div className="inspector-field inspector-field--row">
      <label className="inspector-field__check">
        <input
          type="checkbox"
          checked={value !== undefined}
          onChange={(event) => editing.update(byteChange(field, event.target.checked ? 0 : undefined))}
        />
        {field}
      </label>
      {value !== undefined && (
        <NumberField value={value} entry={BYTE_ENTRY} label={field} onStore={(byte) => editing.update(byteChange(field, byte))} />
      )}
    </div>
  );
}
