import { describe, expect, it } from 'vitest';

import { image, jumps, playlist, scanOf, video } from '../playlist/testing';
import type { Item, PlaylistFile } from '../playlist/types';
import {
  createItems,
  deleteSelected,
  deleteSelectedKeepingChain,
  duplicateItems,
  linkInOrder,
  linksReconnected,
  moveItems,
  nextsReplaced,
  orderOfSelection,
  selectAll,
  selectMany,
  toggleSelected,
  updateFieldsOfMany,
} from './groupOperations';
import { createItem, select } from './operations';
import { createEditorState } from './state';
import type { EditorState } from './state';

const scan = scanOf([], []);
const SPACING = { x: 200, y: 180 };

function editor(doc: PlaylistFile, selected: string[] = [], places: Readonly<Record<string, readonly [number, number]>> = {}): EditorState {
  let state = createEditorState({ scan, playlist: doc });
  const positions = new Map(state.positions);
  for (const [id, [x, y]] of Object.entries(places)) positions.set(id, { x, y });
  state = { ...state, positions };
  return selectMany(state, selected);
}

const nexts = (state: EditorState) =>
  Object.fromEntries(state.document.playlist.map((item) => [item.id, item.next ?? null]));
const byId = (state: EditorState, id: string): Item => state.document.playlist.find((item) => item.id === id)!;
const chain = (...ids: string[]) => ids.map((id, at) => video(id, ids[at + 1] ? { next: ids[at + 1] } : {}));

describe('selection', () => {
  it('adds, removes and moves the focus as items are toggled', () => {
    let state = editor(playlist('a', chain('a', 'b', 'c')));
    state = toggleSelected(toggleSelected(select(state, 'a'), 'b'), 'c');
    expect([...state.selectedIds]).toEqual(['a', 'b', 'c']);
    expect(state.selectedId).toBe('c');
    state = toggleSelected(state, 'c');
    expect([...state.selectedIds]).toEqual(['a', 'b']);
    expect(state.selectedId).toBe('a');
    state = select(state, 'b');
    expect([...state.selectedIds]).toEqual(['b']);
    state = select(selectAll(state), null);
    expect(state.selectedIds.size).toBe(0);
    expect(state.selectedId).toBeNull();
  });

  it('keeps no id that no item carries, and changes nothing when the selection is the same', () => {
    const state = editor(playlist('a', chain('a', 'b')), ['a', 'b']);
    expect(selectMany(state, ['b', 'a', 'ghost'])).toBe(state);
  });
});

describe('create items', () => {
  it('makes each item as one drop would, in rows from the drop point, and selects them in drop order', () => {
    const base = editor(playlist('', [video('intro.mp4')]));
    const payloads = [
      { relativePath: 'videos/intro.mp4', kind: 'video' as const },
      { relativePath: 'videos/b.webm', kind: 'video' as const },
      { relativePath: 'images/c.png', kind: 'image' as const },
      { relativePath: 'videos/intro.mp4', kind: 'video' as const },
      { relativePath: 'images/d.png', kind: 'image' as const },
    ];
    const state = createItems(base, payloads, { x: 10, y: 20 }, SPACING);
    let oneByOne = base;
    for (const payload of payloads) oneByOne = createItem(oneByOne, payload, { x: 0, y: 0 });
    expect(state.document.playlist).toEqual(oneByOne.document.playlist);
    const made = ['intro.mp4(2)', 'b.webm', 'c.png', 'intro.mp4(3)', 'd.png'];
    expect(made.map((id) => state.positions.get(id))).toEqual([
      { x: 10, y: 20 },
      { x: 210, y: 20 },
      { x: 410, y: 20 },
      { x: 10, y: 200 },
      { x: 210, y: 200 },
    ]);
    expect([...state.selectedIds]).toEqual(made);
    expect(orderOfSelection(state)).toEqual(made);
    expect(state.isDirty).toBe(true);
    expect(state.revision).toBe(base.revision + 1);
  });
});

describe('order of the selection', () => {
  it.each([
    ['top to bottom, then left to right', { a: [300, 0], b: [0, 0], c: [0, 400], d: [500, 380] }, ['b', 'a', 'c', 'd']],
    ['tops a little apart still count as one row', { a: [400, 50], b: [0, 0], c: [200, 30] }, ['b', 'c', 'a']],
    ['a column reads downwards', { a: [0, 600], b: [0, 0], c: [0, 300] }, ['b', 'c', 'a']],
  ] as const)('%s', (_, places, expected) => {
    const ids = Object.keys(places);
    const state = editor(playlist('', ids.map((id) => video(id))), ids, places);
    expect(orderOfSelection(state)).toEqual(expected);
  });

  it('keeps the drop order while exactly the dropped items are selected, and forgets it once one is moved', () => {
    const base = editor(playlist('', [video('c')]), [], { c: [0, 0] });
    const dropped = createItems(base, ['x', 'y'].map((id) => ({ relativePath: `videos/${id}`, kind: 'video' as const })), { x: 500, y: 0 }, SPACING);
    const laidOut = { ...dropped, positions: new Map(dropped.positions).set('x', { x: 900, y: 0 }) };
    expect(orderOfSelection(laidOut)).toEqual(['x', 'y']);
    expect(orderOfSelection(toggleSelected(toggleSelected(laidOut, 'x'), 'x'))).toEqual(['x', 'y']);
    expect(orderOfSelection(selectMany(laidOut, ['x', 'y', 'c']))).toEqual(['c', 'y', 'x']);
    expect(orderOfSelection(moveItems(laidOut, new Map([['y', { x: 700, y: 0 }]])))).toEqual(['y', 'x']);
  });
});

describe('link in order', () => {
  it.each([
    ['links each to the following; the last keeps its next', false, { a: null, b: 'x', c: null, x: null }, { a: 'b', b: 'c', c: null, x: null }, 1],
    ['as a loop the last names the first', false, { a: null, b: null, c: 'x', x: null }, { a: 'b', b: 'c', c: 'x', x: null }, 0],
    ['as a loop the last names the first', true, { a: null, b: null, c: 'x', x: null }, { a: 'b', b: 'c', c: 'a', x: null }, 1],
    ['a next that already is the following one is no replacement', true, { a: 'b', b: 'c', c: 'a', x: null }, { a: 'b', b: 'c', c: 'a', x: null }, 0],
  ] as const)('%s (loop %s)', (_, loop, before, after, replaced) => {
    const items = Object.entries(before).map(([id, next]) => video(id, next ? { next } : {}));
    const state = editor(playlist('a', items), ['a', 'b', 'c']);
    const ordered = ['a', 'b', 'c'];
    expect(nextsReplaced(state, ordered, loop)).toBe(replaced);
    const linked = linkInOrder(state, ordered, loop);
    expect(nexts(linked)).toEqual(after);
    expect(linked.isDirty).toBe(true);
  });
});

describe('duplicate', () => {
  it('points links between the copies at the copies and keeps links to items outside', () => {
    const items = [
      video('a.webm', { next: 'b.webm', serial_triggers: jumps([1, 'out.webm'], [2, 'b.webm']), volume: 40 }),
      video('b.webm', { next: 'out.webm', time_triggers: [{ elapsed_ms: 100, send: 7 }] }),
      video('out.webm', { next: 'a.webm' }),
    ].map((item) => ({ ...item, file: `videos/${item.id}` }));
    const state = editor(playlist('a.webm', items), ['a.webm', 'b.webm'], { 'a.webm': [0, 0], 'b.webm': [0, 200] });
    const copied = duplicateItems(state, state.selectedIds, { x: 400, y: 0 });
    expect(byId(copied, 'a.webm(2)')).toEqual({ ...items[0], id: 'a.webm(2)', next: 'b.webm(2)', serial_triggers: jumps([1, 'out.webm'], [2, 'b.webm(2)']) });
    expect(byId(copied, 'b.webm(2)')).toEqual({ ...items[1], id: 'b.webm(2)', next: 'out.webm' });
    expect(copied.positions.get('b.webm(2)')).toEqual({ x: 400, y: 200 });
    expect([...copied.selectedIds]).toEqual(['a.webm(2)', 'b.webm(2)']);
    expect(copied.document.play_start).toBe('a.webm');
    expect(byId(copied, 'a.webm')).toBe(byId(state, 'a.webm'));
  });
});

describe('delete a group', () => {
  const items = [
    video('a', { next: 'b' }),
    video('b', { next: 'c' }),
    video('c', { next: 'd' }),
    video('d', { next: 'a', serial_triggers: jumps([1, 'b'], [2, 'x']) }),
    image('x', { next: 'c' }),
  ];

  it('clears the references to the deleted items, as one deletion does', () => {
    const state = deleteSelected(editor(playlist('b', items), ['b', 'c']));
    expect(nexts(state)).toEqual({ a: null, d: 'a', x: null });
    expect(byId(state, 'd').serial_triggers).toEqual(jumps([1, ''], [2, 'x']));
    expect(state.document.play_start).toBe('');
    expect(state.selectedIds.size).toBe(0);
    expect(state.selectedId).toBeNull();
  });

  it('keeping the chain links past the deleted run and hands the start on', () => {
    const before = editor(playlist('b', items), ['b', 'c']);
    expect(linksReconnected(before)).toBe(2);
    const state = deleteSelectedKeepingChain(before);
    expect(nexts(state)).toEqual({ a: 'd', d: 'a', x: 'd' });
    expect(state.document.play_start).toBe('d');
    expect(byId(state, 'd').serial_triggers).toEqual(jumps([1, ''], [2, 'x']));
  });

  it('keeping the chain reconnects nothing where the run ends nowhere', () => {
    const ring = [video('a', { next: 'b' }), video('b', { next: 'c' }), video('c', { next: 'b' })];
    const state = deleteSelectedKeepingChain(editor(playlist('a', ring), ['b', 'c']));
    expect(nexts(state)).toEqual({ a: null });
  });
});

describe('edit one field of many', () => {
  it('stores the value in every selected item in one step, leaving the others', () => {
    const state = editor(playlist('', [image('p', { timeout: 3 }), image('q'), image('r', { timeout: 9 })]), ['p', 'q']);
    const changed = updateFieldsOfMany(state, state.selectedIds, { timeout: 8 });
    expect(changed.document.playlist.map((item) => item.timeout)).toEqual([8, 8, 9]);
    expect(changed.revision).toBe(state.revision + 1);
    expect([...changed.change.replaced]).toHaveLength(2);
    expect(updateFieldsOfMany(state, ['p'], { on_start_send: undefined }).document.playlist[0]).not.toHaveProperty('on_start_send');
  });
});
