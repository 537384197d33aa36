// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it } from 'vitest';

import { selectMany } from '../editor/groupOperations';
import { select, updateFields } from '../editor/operations';
import { createEditorState } from '../editor/state';
import { createEditorStore } from '../editor/store';
import type { EditorStore } from '../editor/store';
import { createEditorModel } from '../editor/model';
import { EditorModelContext, EditorStoreContext, PlayRootContext } from '../editor/useEditor';
import type { Host } from '../host';
import { HostContext } from '../host/HostContext';
import { image, jumps, playlist, video } from '../playlist/testing';
import type { Item } from '../playlist/types';
import { InspectorPanel } from './InspectorPanel';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const VIDEOS = [
  { name: 'a.mp4', relative_path: 'videos/a.mp4' },
  { name: 'b.mp4', relative_path: 'videos/b.mp4' },
];

const unmounts: (() => void)[] = [];
afterEach(() => {
  for (const unmount of unmounts.splice(0)) unmount();
  document.body.replaceChildren();
});

interface Rendered {
  store: EditorStore;
  panel: HTMLElement;
  invoked: [string, unknown][];
  item(id?: string): Item;
}

function render(
  items: Item[],
  selected: string | null | readonly string[],
  { videos = VIDEOS, answer = 'Ok', lengthMs = null as number | null } = {},
): Rendered {
  const loaded = createEditorState({ scan: { videos, images: [] }, playlist: playlist(items[0]?.id ?? '', items) });
  const store = createEditorStore(typeof selected === 'object' && selected !== null ? selectMany(loaded, selected) : select(loaded, selected));
  const invoked: [string, unknown][] = [];
  const host = {
    invoke: async (command: string, args: unknown) => {
      invoked.push([command, args]);
      return command === 'probe_media_duration' ? lengthMs : null;
    },
    messageBox: async () => answer,
  } as unknown as Host;
  const container = document.createElement('div');
  document.body.append(container);
  const root = createRoot(container);
  act(() =>
    root.render(
      <HostContext.Provider value={host}>
        <EditorStoreContext.Provider value={store}>
          <EditorModelContext.Provider value={createEditorModel(store)}>
            <PlayRootContext.Provider value="/plays/lobby">
              <InspectorPanel />
            </PlayRootContext.Provider>
          </EditorModelContext.Provider>
        </EditorStoreContext.Provider>
      </HostContext.Provider>,
    ),
  );
  unmounts.push(() => act(() => root.unmount()));
  return {
    store,
    panel: container.querySelector('.inspector-panel')!,
    invoked,
    item: (id = typeof selected === 'string' ? selected : '') => store.get().document.playlist.find((each) => each.id === id)!,
  };
}

const valueSetter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;

function typeInto(input: HTMLInputElement, text: string) {
  act(() => {
    valueSetter.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

function leave(input: HTMLElement) {
  act(() => {
    input.dispatchEvent(new FocusEvent('focusout', { bubbles: true }));
  });
}

function choose(selectElement: HTMLSelectElement, index: number) {
  act(() => {
    selectElement.selectedIndex = index;
    selectElement.dispatchEvent(new Event('change', { bubbles: true }));
  });
}

function click(element: Element) {
  act(() => (element as HTMLElement).click());
}

const fields = (panel: HTMLElement, label: string) => [...panel.querySelectorAll<HTMLInputElement>(`input[aria-label="${label}"]`)];
const dropdown = (panel: HTMLElement, label: string) => panel.querySelector<HTMLSelectElement>(`select[aria-label="${label}"]`)!;
const shownOption = (selectElement: HTMLSelectElement) => selectElement.selectedOptions[0]?.textContent;
const checkbox = (panel: HTMLElement, label: string) =>
  [...panel.querySelectorAll('label')].find((each) => each.textContent === label)!.querySelector('input')!;
const buttons = (panel: HTMLElement, text: string) => [...panel.querySelectorAll('button')].filter((each) => each.textContent === text);

// What each control of the body is, by its label, in the order shown.
function rowsShown(panel: HTMLElement): string[] {
  const body = panel.querySelector('.inspector-panel__body');
  return [...(body?.children ?? [])].map(
    (row) => row.querySelector('.inspector-field__label, .inspector-field__check')?.textContent ?? row.textContent ?? '',
  );
}

// Time-trigger rows top to bottom: the DOM keeps them put, CSS `order` places them.
function timeRowsShown(panel: HTMLElement): string[] {
  return [...panel.querySelectorAll<HTMLElement>('.inspector-trigger-row--time')]
    .sort((a, b) => Number(a.style.order) - Number(b.style.order))
    .map((row) => row.querySelector<HTMLInputElement>('input[aria-label="elapsed_ms"]')!.value);
}

const at = (...list: [number, number][]) => list.map(([elapsed_ms, send]) => ({ elapsed_ms, send }));
const ROWS_BEFORE = ['id', 'file', 'play_start', 'next', 'on_start_send', 'on_end_send', 'serial_triggers'];

describe('inspector rows', () => {
  it('says how to select an item when none is selected', () => {
    const { panel } = render([video('a.mp4')], null);
    expect(panel.querySelector('.inspector-panel__header')?.textContent).toBe('Inspector');
    expect(panel.querySelector('.inspector-panel__empty')?.textContent).toBe('Select a node on the canvas to edit its fields.');
  });

  it.each([
    ['a video', video('a.mp4', { timeout: 9 }), [...ROWS_BEFORE, 'Video', 'volume', 'reversed_file', 'time_triggers', 'Delete item']],
    ['an image', image('a.png', { volume: 3, reversed_file: 'videos/a.mp4', time_triggers: at([1, 1]) }), [...ROWS_BEFORE, 'Image', 'timeout (s)', 'Delete item']],
    ['an item of another type', { ...video('a.wav'), type: 'audio' }, [...ROWS_BEFORE, 'Delete item']],
  ])('shows %s with its own fields only', (_, item, rows) => {
    const { panel } = render([item], item.id);
    expect(rowsShown(panel)).toEqual(rows);
  });

  it('shows timeout 5 for an image without one, and a huge stored value digit for digit', () => {
    const { panel } = render([image('a.png', { timeout: undefined }), video('b.mp4', { time_triggers: at([0, 1]) })], 'a.png');
    expect(fields(panel, 'timeout (s)')[0]!.value).toBe('5');
    const big = render([video('b.mp4', { time_triggers: [{ elapsed_ms: 9223372036854775807n, send: 1 }] })], 'b.mp4');
    expect(fields(big.panel, 'elapsed_ms')[0]!.value).toBe('9223372036854775807');
  });

  it('offers every item, the selected one included, in document order as next and jump target', () => {
    const { panel } = render([video('b.mp4'), video('a.mp4', { serial_triggers: [{ receive: 1, jump_to: 'b.mp4' }] })], 'a.mp4');
    const options = (label: string) => [...dropdown(panel, label).options].filter((o) => !o.hidden).map((o) => o.textContent);
    expect(options('next')).toEqual(['(loop — no next)', 'b.mp4', 'a.mp4']);
    expect(options('jump_to')).toEqual(['(choose target)', 'b.mp4', 'a.mp4']);
  });
});

describe('inspector edits', () => {
  it('adds and removes the optional bytes, storing what the field shows', () => {
    const { panel, item } = render([video('a.mp4')], 'a.mp4');
    expect(fields(panel, 'on_start_send')).toEqual([]);
    click(checkbox(panel, 'on_start_send'));
    expect(item().on_start_send).toBe(0);
    typeInto(fields(panel, 'on_start_send')[0]!, '300');
    expect(item().on_start_send).toBe(255);
    expect(fields(panel, 'on_start_send')[0]!.value).toBe('255');
    click(checkbox(panel, 'on_start_send'));
    expect('on_start_send' in item()).toBe(false);
  });

  it('marks the document unsaved also when an edit stores the value already stored', () => {
    const { panel, store } = render([video('a.mp4', { volume: 100 })], 'a.mp4');
    expect(store.get().isDirty).toBe(false);
    typeInto(fields(panel, 'volume')[0]!, '150');
    expect(store.get().document.playlist[0]!.volume).toBe(100);
    expect(store.get().isDirty).toBe(true);
  });

  it('steps a number field with the arrow keys within its bounds', () => {
    const { panel, item } = render([video('a.mp4', { volume: 99 })], 'a.mp4');
    const volume = () => fields(panel, 'volume')[0]!;
    const press = (key: string) => act(() => void volume().dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true })));
    press('ArrowUp');
    press('ArrowUp');
    expect(item().volume).toBe(100);
    press('ArrowDown');
    expect(item().volume).toBe(99);
  });

  it('sets play_start from the radio and cannot clear it there', () => {
    const { panel, store } = render([video('a.mp4'), video('b.mp4')], 'b.mp4');
    const radio = panel.querySelector<HTMLInputElement>('input[type="radio"]')!;
    expect(radio.checked).toBe(false);
    click(radio);
    expect(store.get().document.play_start).toBe('b.mp4');
    click(radio);
    expect(store.get().document.play_start).toBe('b.mp4');
    expect(radio.checked).toBe(true);
  });

  it('chooses next, and the first option makes it absent', () => {
    const { panel, item } = render([video('a.mp4'), video('b.mp4')], 'a.mp4');
    choose(dropdown(panel, 'next'), 2);
    expect(item().next).toBe('b.mp4');
    choose(dropdown(panel, 'next'), 0);
    expect('next' in item()).toBe(false);
  });

  it('relinks an image from the images folder', () => {
    const { panel, invoked } = render([image('a.png')], 'a.png');
    click(buttons(panel, 'locate file…')[0]!);
    expect(invoked).toEqual([['pick_relink_file', { playRoot: '/plays/lobby', subfolder: 'images' }]]);
  });
});

describe('dropdowns over values that match no option', () => {
  // "b" is an item's id, "b.mp4" its file's name, "R01-99" names nothing.
  it.each<[string, string | undefined, string]>([
    ['an id', 'b', 'b'],
    ['a file name of an item', 'b.mp4', 'b.mp4'],
    ['nothing', 'R01-99', 'R01-99 (no such item)'],
    ['nothing, with a hidden character', 'R01\u200b99', 'R01⟨U+200B⟩99 (no such item)'],
    ['an empty text', '', '(loop — no next)'],
    ['no next at all', undefined, '(loop — no next)'],
  ])('show a reference to %s as the stored text, marked when it names no item', (_, ref, shown) => {
    const triggers = ref === undefined ? [] : jumps([1, ref]);
    const { panel, store } = render([video('a', { next: ref, serial_triggers: triggers }), video('b', { file: 'videos/b.mp4' })], 'a');
    const before = store.get();
    expect(shownOption(dropdown(panel, 'next'))).toBe(shown);
    expect(dropdown(panel, 'next').classList.contains('inspector-field__select--unmatched')).toBe(shown.endsWith('(no such item)'));
    if (ref) expect(shownOption(dropdown(panel, 'jump_to'))).toBe(shown);
    // Showing it changed nothing.
    expect(store.get()).toBe(before);
  });

  it('keep the stored value until the author chooses, and a file-name target that comes to name nothing is marked', () => {
    const jumps = [{ receive: 1, jump_to: 'gone.mp4' }];
    const { panel, item, store } = render(
      [video('a.mp4', { next: 'gone.mp4', reversed_file: 'videos/old.mp4', serial_triggers: jumps }), video('b', { file: 'videos/b.mp4' })],
      'a.mp4',
    );
    expect(shownOption(dropdown(panel, 'next'))).toBe('gone.mp4 (no such item)');
    expect(shownOption(dropdown(panel, 'jump_to'))).toBe('gone.mp4 (no such item)');
    expect(shownOption(dropdown(panel, 'reversed_file'))).toBe('a.mp4');
    expect(panel.querySelector('.inspector-trigger-row--invalid')).toBeNull();
    expect(item()).toMatchObject({ next: 'gone.mp4', reversed_file: 'videos/old.mp4', serial_triggers: jumps });

    // Another item's file renamed to the text makes it a reference, and back.
    const setFileOfB = (file: string) => act(() => store.update((state) => updateFields(state, 'b', { file })));
    setFileOfB('videos/gone.mp4');
    expect(shownOption(dropdown(panel, 'next'))).toBe('gone.mp4');
    setFileOfB('videos/b.mp4');
    expect(shownOption(dropdown(panel, 'next'))).toBe('gone.mp4 (no such item)');

    // The first option is still a choice, and replaces the stored text.
    choose(dropdown(panel, 'next'), 0);
    choose(dropdown(panel, 'jump_to'), 2);
    choose(dropdown(panel, 'reversed_file'), 0);
    expect('next' in item()).toBe(false);
    expect(item().serial_triggers).toEqual([{ receive: 1, jump_to: 'b' }]);
    expect(item().reversed_file).toBe('videos/a.mp4');
  });
});

describe('serial trigger rows', () => {
  const rowStyles = (panel: HTMLElement) =>
    [...panel.querySelectorAll('.inspector-trigger-row--serial')].map((row) =>
      row.classList.contains('inspector-trigger-row--invalid') ? 'invalid' : row.classList.contains('inspector-trigger-row--warning') ? 'warning' : 'plain',
    );

  it('warns about a shared receive byte and marks a row without target invalid, invalid winning', () => {
    const jumps = [
      { receive: 5, jump_to: 'a.mp4' },
      { receive: 5, jump_to: 'a.mp4' },
    ];
    const { panel, item } = render([video('a.mp4', { serial_triggers: jumps })], 'a.mp4');
    expect(rowStyles(panel)).toEqual(['warning', 'warning']);
    click(buttons(panel, '+ add')[0]!);
    expect(item().serial_triggers.at(-1)).toEqual({ receive: 0, jump_to: '' });
    expect(rowStyles(panel)).toEqual(['warning', 'warning', 'invalid']);
    // The new row's byte takes the keyboard, so it can be typed at once; the others stay as they were.
    expect(document.activeElement).toBe(fields(panel, 'receive')[2]);
    typeInto(fields(panel, 'receive')[2]!, '5');
    expect(rowStyles(panel)).toEqual(['warning', 'warning', 'invalid']);
    choose(panel.querySelectorAll<HTMLSelectElement>('select[aria-label="jump_to"]')[2]!, 1);
    expect(rowStyles(panel)).toEqual(['warning', 'warning', 'warning']);
    typeInto(fields(panel, 'receive')[2]!, '6');
    expect(rowStyles(panel)).toEqual(['warning', 'warning', 'plain']);
  });

  it('removes the trigger whose ✕ is pressed', () => {
    const jumps = [1, 2, 3].map((receive) => ({ receive, jump_to: 'a.mp4' }));
    const { panel, item } = render([video('a.mp4', { serial_triggers: jumps })], 'a.mp4');
    click(panel.querySelectorAll('.inspector-trigger-row--serial .inspector-delete-btn')[1]!);
    expect(item().serial_triggers.map((t) => t.receive)).toEqual([1, 3]);
    expect(fields(panel, 'receive').map((input) => input.value)).toEqual(['1', '3']);
  });
});

describe('time trigger rows', () => {
  it('adds a new 0 ms trigger after the one already at 0 ms', () => {
    const { panel, item } = render([video('a.mp4', { time_triggers: at([0, 1], [500, 2], [1000, 3]) })], 'a.mp4');
    click(buttons(panel, '+ add')[1]!);
    expect(item().time_triggers).toEqual(at([0, 1], [0, 0], [500, 2], [1000, 3]));
    expect(timeRowsShown(panel)).toEqual(['0', '0', '500', '1000']);
    const sends = [...panel.querySelectorAll<HTMLElement>('.inspector-trigger-row--time')]
      .sort((a, b) => Number(a.style.order) - Number(b.style.order))
      .map((row) => row.querySelector<HTMLInputElement>('input[aria-label="send"]')!.value);
    expect(sends).toEqual(['1', '0', '2', '3']);
  });

  it('moves a row as its time is typed and sorts the stored list when the field is left', () => {
    const { panel, item } = render([video('a.mp4', { time_triggers: at([100, 1], [500, 2], [1000, 3]) })], 'a.mp4');
    const typed = fields(panel, 'elapsed_ms')[0]!;
    typeInto(typed, '2000');
    expect(timeRowsShown(panel)).toEqual(['500', '1000', '2000']);
    expect(item().time_triggers).toEqual(at([2000, 1], [500, 2], [1000, 3]));
    // The field typed in is still the one node of its trigger.
    expect(typed.isConnected && typed.value).toBe('2000');
    leave(typed);
    expect(item().time_triggers).toEqual(at([500, 2], [1000, 3], [2000, 1]));
    expect(timeRowsShown(panel)).toEqual(['500', '1000', '2000']);
    expect(typed.value).toBe('2000');
  });

  it('stores nothing when a field is left with the list already in order', () => {
    const { panel, store } = render([video('a.mp4', { time_triggers: at([100, 1]) })], 'a.mp4');
    leave(fields(panel, 'elapsed_ms')[0]!);
    expect(store.get().isDirty).toBe(false);
  });
});

describe('the video length beside the time triggers', () => {
  // Each case names its own file: lengths are read once per file for the life of the page.
  it.each<[string, number | null, string, string[]]>([
    ['clip-2970.mp4', 2970, 'length 2.97 s', ['plain', 'plain', 'warning']],
    ['clip-unknown.mp4', null, 'length unknown', ['plain', 'plain', 'plain']],
  ])('%s read as %j shows %j and marks the rows past the end', async (file, lengthMs, note, marks) => {
    const { panel, invoked } = render([video('v', { file, time_triggers: at([1000, 1], [2970, 2], [3000, 3]) })], 'v', { lengthMs });
    await act(async () => {});
    expect(invoked).toContainEqual(['probe_media_duration', { filePath: `/plays/lobby/${file}` }]);
    expect(panel.querySelector('.inspector-trigger-note')?.textContent).toBe(note);
    const rows = [...panel.querySelectorAll<HTMLElement>('.inspector-trigger-row--time')].sort(
      (a, b) => Number(a.style.order) - Number(b.style.order),
    );
    expect(rows.map((row) => (row.classList.contains('inspector-trigger-row--warning') ? 'warning' : 'plain'))).toEqual(marks);
    // A marking only: the document's issues are not touched.
    expect(panel.querySelector('.inspector-trigger-row--invalid')).toBeNull();
  });
});

describe('reverse-paired videos', () => {
  it('mute the volume and ignore the time triggers while keeping both stored unchanged', () => {
    const triggers = at([100, 1]);
    const { panel, item } = render([video('a.mp4', { volume: 40, time_triggers: triggers })], 'a.mp4');
    click(checkbox(panel, 'reversed_file'));
    expect(item().reversed_file).toBe('videos/a.mp4');
    expect(checkbox(panel, 'volume').disabled).toBe(true);
    expect(fields(panel, 'volume')).toEqual([]);
    const notes = [...panel.querySelectorAll('.inspector-field__note')].map((note) => note.textContent);
    expect(notes).toEqual(['muted — reverse-paired', 'ignored — reverse-paired item']);
    expect(panel.querySelector('.inspector-trigger-row--time')).toBeNull();
    expect(buttons(panel, '+ add')).toHaveLength(1);

    click(checkbox(panel, 'reversed_file'));
    expect('reversed_file' in item()).toBe(false);
    expect(item().volume).toBe(40);
    expect(item().time_triggers).toBe(triggers);
    expect(fields(panel, 'volume')[0]!.value).toBe('40');
    expect(timeRowsShown(panel)).toEqual(['100']);
  });

  it('stay off when there is no scanned video to pair with', () => {
    const { panel, item } = render([video('a.mp4')], 'a.mp4', { videos: [] });
    click(checkbox(panel, 'reversed_file'));
    expect(item().reversed_file).toBe('');
    expect(checkbox(panel, 'reversed_file').checked).toBe(false);
    expect(checkbox(panel, 'volume').disabled).toBe(false);
  });
});

describe('several items selected', () => {
  const group = (panel: HTMLElement) => rowsShown(panel);
  const box = (panel: HTMLElement, label: string) => {
    const input = checkbox(panel, label);
    return input.indeterminate ? 'some' : input.checked ? 'all' : 'none';
  };

  it.each([
    ['videos', [video('a.mp4'), video('b.mp4')], ['2 items selected', 'on_start_send', 'on_end_send', 'Video', 'volume']],
    ['images', [image('x.png'), image('y.png'), image('z.png')], ['3 items selected', 'on_start_send', 'on_end_send', 'Image', 'timeout (s)']],
    ['videos and images', [video('a.mp4'), image('x.png')], ['2 items selected', 'on_start_send', 'on_end_send']],
    ['videos and another type', [video('a.mp4'), { ...video('b.wav'), type: 'audio' }], ['2 items selected', 'on_start_send', 'on_end_send']],
  ])('of %s show the count and only the fields they share', (_, items, rows) => {
    const { panel } = render(items, items.map((item) => item.id));
    expect(panel.querySelector('.inspector-panel__header')?.textContent).toBe('Inspector');
    expect(group(panel)).toEqual(rows);
    expect(panel.querySelectorAll('select, button, input[type="radio"]')).toHaveLength(0);
  });

  it.each<[string, Item[], string, string, string, string]>([
    ['agree', [video('a', { on_end_send: 7 }), video('b', { on_end_send: 7n })], 'on_end_send', 'all', '7', ''],
    ['differ', [video('a', { on_end_send: 7 }), video('b', { on_end_send: 8 })], 'on_end_send', 'all', '', 'mixed'],
    ['are held by some only', [video('a', { on_end_send: 7 }), video('b')], 'on_end_send', 'some', '-', ''],
    ['are held by none', [video('a'), video('b')], 'on_end_send', 'none', '-', ''],
    ['timeouts, absent meaning 5', [image('x', { timeout: 5 }), image('y', { timeout: undefined })], 'timeout (s)', '-', '5', ''],
    ['timeouts that differ', [image('x', { timeout: 5 }), image('y', { timeout: 8 })], 'timeout (s)', '-', '', 'mixed'],
    ['volumes that differ', [video('a', { volume: 5 }), video('b', { volume: 50 })], 'volume', 'all', '', 'mixed'],
  ])('show values that %s', (_, items, label, held, value, placeholder) => {
    const { panel } = render(items, items.map((item) => item.id));
    if (held !== '-') expect(box(panel, label)).toBe(held);
    const field = fields(panel, label)[0];
    expect(field ? [field.value, field.placeholder] : ['-', '']).toEqual([value, placeholder]);
  });

  it('store one typed value in every selected item in one step, by the number-entry rule', () => {
    const items = [image('x', { timeout: 5 }), image('y', { timeout: 9 }), image('z', { timeout: 9 })];
    const { panel, store, item } = render(items, ['x', 'y']);
    const before = store.get().revision;
    typeInto(fields(panel, 'timeout (s)')[0]!, '0');
    expect([item('x').timeout, item('y').timeout, item('z').timeout]).toEqual([1, 1, 9]);
    expect([store.get().revision, store.get().isDirty]).toEqual([before + 1, true]);
    expect(fields(panel, 'timeout (s)')[0]!.value).toBe('1');
    typeInto(fields(panel, 'timeout (s)')[0]!, '2.5');
    expect([item('x').timeout, item('y').timeout]).toEqual([3, 3]);

    const videos = render([video('a', { volume: 10, on_start_send: 1 }), video('b', { volume: 90, on_start_send: 2 })], ['a', 'b']);
    typeInto(fields(videos.panel, 'volume')[0]!, '300');
    typeInto(fields(videos.panel, 'on_start_send')[0]!, 'abc');
    expect([videos.item('a'), videos.item('b')].map((each) => [each.volume, each.on_start_send])).toEqual([
      [100, 0],
      [100, 0],
    ]);
  });

  it('turn an optional field on only where it is missing, and off everywhere', () => {
    const { panel, item } = render([video('a', { on_start_send: 9 }), video('b'), video('c')], ['a', 'b']);
    click(checkbox(panel, 'on_start_send'));
    expect([item('a').on_start_send, item('b').on_start_send, item('c').on_start_send]).toEqual([9, 0, undefined]);
    expect(fields(panel, 'on_start_send')[0]!.placeholder).toBe('mixed');
    click(checkbox(panel, 'on_start_send'));
    expect(['a', 'b'].map((id) => 'on_start_send' in item(id))).toEqual([false, false]);
  });

  it('leave the volume of reverse-paired videos as stored, as one alone does', () => {
    const paired = { reversed_file: 'videos/a.mp4', volume: 40 };
    const { panel, item } = render([video('a', paired), video('b', { volume: 70 })], ['a', 'b']);
    expect(fields(panel, 'volume')[0]!.value).toBe('70');
    typeInto(fields(panel, 'volume')[0]!, '20');
    expect([item('a').volume, item('b').volume]).toEqual([40, 20]);
    const allPaired = render([video('a', paired), video('b', paired)], ['a', 'b']);
    expect(checkbox(allPaired.panel, 'volume').disabled).toBe(true);
    expect(allPaired.panel.querySelector('.inspector-field__note')?.textContent).toBe('muted — reverse-paired');
  });

  it('go back to the one item\'s own panel when one stays selected', () => {
    const { panel, store } = render([video('a'), video('b')], ['a', 'b']);
    act(() => store.update((state) => select(state, 'b')));
    expect(rowsShown(panel)).toEqual([...ROWS_BEFORE, 'Video', 'volume', 'reversed_file', 'time_triggers', 'Delete item']);
  });
});

describe('the filter box of long item lists', () => {
  // clip1 … clipN, each playing a file named after a scene; clip7's file is "sunrise.mp4".
  const clips = (count: number, fields: Partial<Item> = {}) =>
    Array.from({ length: count }, (_, at) =>
      video(`clip${at + 1}`, { file: `videos/${at + 1 === 7 ? 'sunrise' : `scene${at + 1}`}.mp4`, ...(at === 0 ? fields : {}) }),
    );
  const listed = (selectElement: HTMLSelectElement) => [...selectElement.options].filter((o) => !o.hidden).map((o) => o.textContent);
  const filter = (panel: HTMLElement, label: string) => panel.querySelector<HTMLInputElement>(`input[aria-label="${label} filter"]`);
  const manyVideos = Array.from({ length: 25 }, (_, at) => ({ name: `v${at}.mp4`, relative_path: `videos/v${at}.mp4` }));

  it.each([
    [20, false],
    [21, true],
  ])('with %i items to choose from is there: %s', (count, shown) => {
    const { panel } = render(clips(count, { serial_triggers: jumps([1, '']), reversed_file: 'videos/v0.mp4' }), 'clip1', { videos: manyVideos });
    expect([filter(panel, 'next') !== null, filter(panel, 'jump_to') !== null]).toEqual([shown, shown]);
    expect(filter(panel, 'reversed_file')).toBeNull();
  });

  it.each<[string, string, (string | null)[]]>([
    ['part of an id', 'CLIP2', ['(loop — no next)', 'clip2', 'clip5', 'clip20', 'clip21', 'clip22']],
    ['part of a file name', 'sunr', ['(loop — no next)', 'clip5', 'clip7']],
    ['nothing matching', 'zzz', ['(loop — no next)', 'clip5']],
    ['blanks only', '  ', ['(loop — no next)', ...clips(22).map((item) => item.id)]],
  ])('keeps the first option and the current value, and the items matching %s', (_, text, options) => {
    const { panel } = render(clips(22, { next: 'clip5' }), 'clip1');
    typeInto(filter(panel, 'next')!, text);
    expect(listed(dropdown(panel, 'next'))).toEqual(options);
    expect(shownOption(dropdown(panel, 'next'))).toBe('clip5');
  });

  it('stores the option chosen from the filtered list, and the first option still clears next', () => {
    const { panel, item } = render(clips(22, { next: 'clip5', serial_triggers: jumps([1, 'clip3']) }), 'clip1');
    typeInto(filter(panel, 'next')!, '21');
    choose(dropdown(panel, 'next'), 2);
    expect(item().next).toBe('clip21');
    choose(dropdown(panel, 'next'), 0);
    expect('next' in item()).toBe(false);
    typeInto(filter(panel, 'jump_to')!, 'sunrise');
    expect(listed(dropdown(panel, 'jump_to'))).toEqual(['(choose target)', 'clip3', 'clip7']);
    choose(dropdown(panel, 'jump_to'), 2);
    expect(item().serial_triggers).toEqual(jumps([1, 'clip7']));
  });

  it('keeps showing a stored value that matches no item while filtering, and keeps it stored', () => {
    const { panel, item } = render(clips(22, { next: 'gone.mp4' }), 'clip1');
    typeInto(filter(panel, 'next')!, 'clip1');
    expect(shownOption(dropdown(panel, 'next'))).toBe('gone.mp4 (no such item)');
    expect(item().next).toBe('gone.mp4');
  });
});
