import { describe, expect, it } from 'vitest';
import { applyScan } from '../editor/diskFollow';
import { initialLayout } from '../editor/layout';
import { knownMediaPaths, liveCheck } from '../editor/liveCheck';
import { createEditorModel } from '../editor/model';
import {
  createItem,
  deleteItem,
  focusItem,
  moveItem,
  placeItems,
  select,
  setPlayStart,
  toggleOverview,
  updateFields,
} from '../editor/operations';
import type { EditorState } from '../editor/state';
import { createEditorState } from '../editor/state';
import { createEditorStore } from '../editor/store';
import { createItems, deleteSelected, moveItems, selectAll, selectMany, toggleSelected } from '../editor/groupOperations';
import { makeResolver } from '../playlist/references';
import { image, jumps, playlist, scanOf, video } from '../playlist/testing';
import { createCanvasModel } from './canvasModel';
import { NOTHING_PLACED, placeEdges } from './edgePlacement';
import type { Placed } from './edgePlacement';
import { NO_EDGES, NO_NODES, buildFlowEdges, buildNodes } from './flowElements';

// A small generator, so that a failing run can be replayed exactly.
function random(seed: number) {
  return (below: number) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % below;
  };
}

const scan = scanOf(['videos/a', 'videos/b', 'videos/intro.mp4', 'videos/x'], ['images/logo.png']);
const files = ['videos/a', 'videos/intro.mp4', 'videos/x', 'videos/gone', 'images/logo.png', 'images/intro.mp4'];
const mediaUrl = (file: string) => `media:${file}`;

/** Everything the models keep up to date, worked out from nothing. */
function fromScratch(state: EditorState) {
  const items = state.document.playlist;
  const keyed = items.map((item, at) => ({ key: state.itemKeys[at]!, item }));
  const sources = {
    items: keyed,
    playStart: state.document.play_start,
    positions: state.positions,
    selectedIds: state.selectedIds,
    mediaUrl,
    resolve: makeResolver(items),
    initialLayout: () => initialLayout(state.document),
  };
  const nodes = buildNodes(sources, NO_NODES).nodes;
  const edges = buildFlowEdges(keyed, state.selectedId, NO_EDGES, true).records;
  return {
    issues: liveCheck(state.document, knownMediaPaths(state.scan)),
    placed: new Set(items.map((item) => item.file)),
    ids: items.map((item) => item.id),
    keyed,
    nodes,
    edges,
    boxes: placeEdges({ records: edges, patch: null }, nodes, NOTHING_PLACED).placed,
  };
}

/** Records alike in every field and id must be the very objects handed out before. */
function expectKept<T extends { id: string }>(records: readonly T[], before: readonly T[], where: string) {
  const old = new Map(before.map((record) => [record.id, record]));
  for (const record of records) {
    const was = old.get(record.id);
    if (was && JSON.stringify(was) === JSON.stringify(record)) expect(record, `${where}: ${record.id}`).toBe(was);
  }
}

describe('the models after a run of edits', () => {
  it('equal everything worked out from nothing, and keep what the edits left alone', () => {
    const pick = random(11);
    const doc = playlist('intro.mp4', [
      video('a', { file: 'videos/intro.mp4', next: 'b' }),
      video('b', { serial_triggers: jumps([1, 'c']) }),
      image('c', { file: 'images/logo.png', next: 'a' }),
      // Shares the id "c": references to "c" reach the first of the two.
      video('c', { file: 'videos/x', next: 'intro.mp4' }),
      video('d'),
    ]);
    const store = createEditorStore(createEditorState({ scan, playlist: doc }));
    const model = createEditorModel(store);
    const canvas = createCanvasModel(model, mediaUrl);

    const someId = (state: EditorState) => state.document.playlist[pick(state.document.playlist.length)]?.id ?? 'a';
    const target = (state: EditorState) => [someId(state), 'intro.mp4', 'x', 'logo.png', ''][pick(5)]!;
    const point = () => ({ x: pick(4000) - 2000, y: pick(4000) - 2000 });
    const edits: ((state: EditorState) => EditorState)[] = [
      // Relinks: a file edit can change what play_start and every reference resolve to.
      (state) => updateFields(state, someId(state), { file: files[pick(files.length)]! }),
      (state) => updateFields(state, someId(state), { file: files[pick(files.length)]! }),
      (state) => updateFields(state, someId(state), { next: target(state) || undefined }),
      (state) => {
        const id = someId(state);
        const item = state.document.playlist.find((each) => each.id === id);
        const triggers = item?.serial_triggers ?? [];
        const changed = pick(2) === 0 ? [...triggers, { receive: pick(3), jump_to: target(state) }] : triggers.slice(1);
        return updateFields(state, id, { serial_triggers: changed });
      },
      (state) => updateFields(state, someId(state), { reversed_file: [undefined, 'videos/b', 'videos/gone'][pick(3)] }),
      (state) => updateFields(state, someId(state), { timeout: pick(9) }),
      // A start named by id, by a file's base name, by nothing, or by what no item is.
      (state) => setPlayStart(state, [someId(state), 'intro.mp4', 'logo.png', '', 'x.mp4'][pick(5)]!),
      (state) => createItem(state, { relativePath: files[pick(files.length)]!, kind: pick(2) ? 'video' : 'image' }, point()),
      (state) => (state.document.playlist.length > 3 ? deleteItem(state, someId(state)) : state),
      (state) => moveItem(state, someId(state), point()),
      (state) => select(state, pick(3) === 0 ? null : someId(state)),
      (state) => focusItem(state, someId(state), 1000),
      (state) => placeItems(state, new Map(state.document.playlist.map((item) => [item.id, point()]))),
      toggleOverview,
      (state) => toggleSelected(state, someId(state)),
      (state) => selectMany(state, [someId(state), someId(state)], pick(2) === 0),
      selectAll,
      (state) => moveItems(state, new Map([...state.selectedIds].map((id) => [id, point()]))),
      (state) => (state.document.playlist.length > 6 ? deleteSelected(state) : state),
      (state) => createItems(state, [{ relativePath: 'videos/a', kind: 'video' }, { relativePath: 'images/logo.png', kind: 'image' }], point(), { x: 180, y: 200 }),
      // The play-root changes on disk: files come and go under the items.
      (state) => applyScan(state, scanOf(files.filter((file) => file.startsWith('videos/') && pick(2) === 0), ['images/logo.png'])),
    ];

    let before = fromScratch(store.get());
    let nodes = canvas.nodes(store.get());
    let edges = canvas.edges(store.get());
    let placement: Placed = placeEdges(edges, nodes, NOTHING_PLACED);
    let issues = model.issues(store.get());
    for (let step = 0; step < 400; step++) {
      // Now and then two steps pass between reads, as when a flow updates twice in a row.
      for (let n = step % 5 === 0 ? 2 : 1; n > 0; n--) store.update(edits[pick(edits.length)]!);
      const state = store.get();
      const fresh = fromScratch(state);
      const where = `step ${step}`;
      expect(model.issues(state), where).toEqual(fresh.issues);
      expect(model.placedFiles(state), where).toEqual(fresh.placed);
      expect(model.itemIds(state), where).toEqual(fresh.ids);
      expect(model.keyedItems(state), where).toEqual(fresh.keyed);
      const nextNodes = canvas.nodes(state);
      const nextEdges = canvas.edges(state);
      expect(nextNodes, where).toEqual(fresh.nodes);
      expect(nextEdges.records, where).toEqual(fresh.edges);
      placement = placeEdges(nextEdges, nextNodes, placement);
      expect(placement.placed, where).toEqual(fresh.boxes);

      expectKept(nextNodes, nodes, where);
      expectKept(nextEdges.records, edges.records, where);
      if (JSON.stringify(fresh.issues) === JSON.stringify(before.issues)) expect(model.issues(state), where).toBe(issues);
      ({ issues, before, nodes, edges } = { issues: model.issues(state), before: fresh, nodes: nextNodes, edges: nextEdges });
    }
  });

  it('leave the edges alone when the selection grows around the same focused item', () => {
    const doc = playlist('a', [video('a', { next: 'b' }), video('b', { next: 'c' }), video('c', { next: 'a' })]);
    const store = createEditorStore(select(createEditorState({ scan, playlist: doc }), 'b'));
    const canvas = createCanvasModel(createEditorModel(store), mediaUrl);
    const edges = canvas.edges(store.get());
    const nodes = canvas.nodes(store.get());
    store.update(selectAll);
    expect(store.get().selectedId).toBe('b');
    expect(canvas.edges(store.get())).toBe(edges);
    expect(canvas.nodes(store.get()).map((node) => node.data.isSelected)).toEqual([true, true, true]);
    expect(canvas.nodes(store.get())[1]).toBe(nodes[1]);
  });

  it('mark the references that name no item, following edits of ids and files elsewhere', () => {
    const doc = playlist('a', [
      video('a', { next: 'b.mp4', serial_triggers: jumps([4, 'c'], [5, ''], [6, 'zz']) }),
      video('b', { file: 'videos/b.mp4' }),
      video('c', { next: 'R01-99' }),
      video('d'),
    ]);
    let state = createEditorState({ scan, playlist: doc });
    state = placeItems(state, new Map(doc.playlist.map((item, at) => [item.id, { x: at * 200, y: 0 }])));
    const store = createEditorStore(state);
    const canvas = createCanvasModel(createEditorModel(store), mediaUrl);
    const nodes = () => canvas.nodes(store.get());
    const missing = () => nodes().map((node) => node.data.missing.map((one) => `${one.receive ?? 'next'}:${one.name}`).join(' '));
    expect(missing()).toEqual(['6:zz', '', 'next:R01-99', '']);
    const before = nodes();

    // b's file no longer carries the name a's next gives, and back.
    store.update((s) => updateFields(s, 'b', { file: 'videos/x' }));
    expect(missing()).toEqual(['next:b.mp4 6:zz', '', 'next:R01-99', '']);
    expect(nodes()[3]).toBe(before[3]);
    store.update((s) => updateFields(s, 'b', { file: 'videos/b.mp4' }));
    expect(missing()).toEqual(['6:zz', '', 'next:R01-99', '']);
    // An item takes the missing name.
    store.update((s) => createItem(s, { relativePath: 'videos/R01-99', kind: 'video' }, { x: 900, y: 0 }));
    expect(missing()).toEqual(['6:zz', '', '', '', '']);
    expect(nodes()[3]).toBe(before[3]);
    // A link edited to name nothing, and mended.
    store.update((s) => updateFields(s, 'b', { next: 'nope' }));
    expect(missing()).toEqual(['6:zz', 'next:nope', '', '', '']);
    store.update((s) => updateFields(s, 'b', { next: 'c' }));
    expect(missing()).toEqual(['6:zz', '', '', '', '']);
    expect(nodes()[1]!.data).toEqual(before[1]!.data);
    expect(nodes()).toEqual(fromScratch(store.get()).nodes);
  });
});
