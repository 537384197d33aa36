import { describe, expect, it } from 'vitest';
import type { KeyedItem } from '../editor/model';
import { image, jumps, video } from '../playlist/testing';
import type { Item } from '../playlist/types';
import { makeResolver } from '../playlist/references';
import { NO_EDGES, NO_NODES, buildFlowEdges, buildNodes } from './flowElements';
import type { EdgeBuild, NodeBuild, NodeSources } from './flowElements';

const keyed = (items: Item[]): KeyedItem[] => items.map((item, i) => ({ key: `k${i}`, item }));

function sources(items: Item[], overrides: Partial<NodeSources> = {}): NodeSources {
  return {
    items: keyed(items),
    playStart: '',
    positions: new Map(items.map((item, i) => [item.id, { x: i * 10, y: 0 }])),
    selectedIds: new Set(),
    mediaUrl: (file) => `media:/root/${file}`,
    resolve: makeResolver(items),
    initialLayout: () => new Map(),
    ...overrides,
  };
}

describe('canvas nodes', () => {
  it('show what the item is, with the start badge only for the exact start id', () => {
    const items = [
      video('intro', { file: 'videos/intro.mp4', reversed_file: 'videos/back.mp4' }),
      image('logo.png', { file: 'images/logo.png', reversed_file: '' }),
      { ...video('odd'), type: 'slide' },
    ];
    const byId = (playStart: string, selectedId: string | null) =>
      buildNodes(sources(items, { playStart, selectedIds: new Set(selectedId === null ? [] : [selectedId]) }), NO_NODES).nodes.map((node) => [node.id, node.data]);
    expect(byId('intro', 'logo.png')).toEqual([
      ['k0', { label: 'intro', itemType: 'video', mediaSrc: 'media:/root/videos/intro.mp4', isPlayStart: true, isReversePaired: true, isSelected: false, fileName: 'intro.mp4', missing: [] }],
      ['k1', { label: 'logo.png', itemType: 'image', mediaSrc: 'media:/root/images/logo.png', isPlayStart: false, isReversePaired: false, isSelected: true, fileName: null, missing: [] }],
      ['k2', { label: 'odd', itemType: 'slide', mediaSrc: 'media:/root/videos/odd', isPlayStart: false, isReversePaired: false, isSelected: false, fileName: null, missing: [] }],
    ]);
    // play_start that reaches "intro" only through its file's base name: a valid start, but no badge.
    expect(byId('intro.mp4', null).map(([, data]) => (data as { isPlayStart: boolean }).isPlayStart)).toEqual([false, false, false]);
  });

  it('stand at their positions; an item without one gets its initial-layout place', () => {
    let asked = 0;
    const nodes = buildNodes(
      sources([video('a'), video('b')], {
        positions: new Map([['a', { x: 5, y: 6 }]]),
        initialLayout: () => (asked++, new Map([['b', { x: 180, y: 360 }]])),
      }),
      NO_NODES,
    ).nodes;
    expect(nodes.map((node) => node.position)).toEqual([{ x: 5, y: 6 }, { x: 180, y: 360 }]);
    expect(asked).toBe(1);
  });

  it('are rebuilt only where something changed', () => {
    const items = [video('a'), video('b'), video('c'), video('d')];
    const first: NodeBuild = buildNodes(sources(items, { selectedIds: new Set(['a']) }), NO_NODES);
    const selectedB = buildNodes(sources(items, { selectedIds: new Set(['b']) }), first);
    expect(selectedB.nodes.map((node, i) => node === first.nodes[i])).toEqual([false, false, true, true]);

    const moved = new Map(sources(items).positions).set('c', { x: 99, y: 99 });
    const afterMove = buildNodes(sources(items, { selectedIds: selectedB.selectedIds, positions: moved }), selectedB);
    expect(afterMove.nodes.map((node, i) => node === selectedB.nodes[i])).toEqual([true, true, false, true]);
    expect(afterMove.nodes[2]!.data).toBe(selectedB.nodes[2]!.data);
  });

  it('of a selection of several all wear the ring and are handed to the toolkit as selected, and only they change', () => {
    const items = [video('a'), video('b'), video('c'), video('d')];
    const one = buildNodes(sources(items, { selectedIds: new Set(['b']) }), NO_NODES);
    const many = buildNodes(sources(items, { selectedIds: new Set(['b', 'c', 'd']) }), one);
    expect(many.nodes.map((node) => [node.data.isSelected, node.selected === true])).toEqual([
      [false, false],
      [true, true],
      [true, true],
      [true, true],
    ]);
    expect(many.nodes.map((node, i) => node === one.nodes[i])).toEqual([true, true, false, false]);
    const none = buildNodes(sources(items), many);
    expect(none.nodes.map((node) => [node.data.isSelected, node.selected === true])).toEqual(items.map(() => [false, false]));
  });
});

describe('canvas edges', () => {
  it('join the items by key and keep ids unique where item ids repeat', () => {
    const items = [video('a', { next: 'b' }), video('b', { serial_triggers: jumps([1, 'a']) }), video('a', { next: 'b' })];
    const edges = buildFlowEdges(keyed(items), null, NO_EDGES, true).records;
    expect(edges.map((edge) => [edge.id, edge.source, edge.target])).toEqual([
      ['next-a', 'k0', 'k1'],
      ['serial-b-0', 'k1', 'k0'],
      ['next-a~2', 'k2', 'k1'],
    ]);
  });

  it('are handed back unchanged unless their ends or looks change', () => {
    const items = [image('a', { next: 'b' }), video('b', { next: 'c' }), video('c')];
    const first = buildFlowEdges(keyed(items), null, NO_EDGES, true);
    const relabelled = buildFlowEdges(keyed([{ ...items[0]!, timeout: 9 }, items[1]!, items[2]!]), null, first, false).records;
    expect(relabelled.map((edge, i) => edge === first.records[i])).toEqual([false, true]);
    expect(relabelled[0]!.data?.label).toBe('9s');
  });

  it('mark the links of the selected item, rebuilding only the edges whose mark changes', () => {
    const items = [
      video('a', { next: 'b' }),
      video('b', { next: 'c' }),
      video('c', { serial_triggers: jumps([1, 'a']) }),
      video('d', { serial_triggers: jumps([2, 'd']) }),
      // Shares the id "a": selecting "a" selects both.
      video('a', { file: 'videos/a2', next: 'd' }),
    ];
    let previous: EdgeBuild = buildFlowEdges(keyed(items), null, NO_EDGES, true);
    expect(previous.records.map((edge) => edge.id)).toEqual(['next-a', 'next-b', 'serial-c-0', 'serial-d-0', 'next-a~2']);
    expect(previous.records.every((edge) => edge.data?.linked === false)).toBe(true);
    const steps: [selected: string | null, linked: boolean[], rebuilt: boolean[]][] = [
      ['b', [true, true, false, false, false], [true, true, false, false, false]],
      ['c', [false, true, true, false, false], [true, false, true, false, false]],
      ['d', [false, false, false, true, true], [false, true, true, true, true]],
      ['a', [true, false, true, false, true], [true, false, true, true, false]],
      [null, [false, false, false, false, false], [true, false, true, false, true]],
    ];
    for (const [selected, linked, rebuilt] of steps) {
      const edges = buildFlowEdges(keyed(items), selected, previous, false);
      expect(edges.records.map((edge) => edge.data?.linked), `selected ${selected}`).toEqual(linked);
      expect(edges.records.map((edge, i) => edge !== previous.records[i]), `selected ${selected}`).toEqual(rebuilt);
      previous = edges;
    }
  });
});

describe('linking many items at once', () => {
  // Items with serial links and no `next`, then every one linked to the following one, as
  // "Link in order" does: the nodes draw nothing of `next`, and the serial links stay as they were.
  const unlinked = ['a', 'b', 'c', 'd', 'e'].map((id, i, ids) => video(id, { serial_triggers: jumps([i, ids[(i + 2) % ids.length]!]) }));
  const linked = unlinked.map((item, i) => (i + 1 < unlinked.length ? { ...item, next: unlinked[i + 1]!.id } : item));
  const entries = keyed(unlinked);
  const relinked = entries.map((entry, i) => ({ key: entry.key, item: linked[i]! }));

  it.each([
    ['with the same positions', (built: NodeBuild) => built.positions],
    ['with positions given anew', (built: NodeBuild) => new Map(built.positions)],
  ])('keeps every node %s', (_, positions) => {
    const first = buildNodes(sources(unlinked), NO_NODES);
    const after = buildNodes({ ...sources(linked), items: relinked, positions: positions(first) }, first);
    expect(after.nodes).toBe(first.nodes);
    // A later change of what a node shows is still seen.
    const changes: Partial<Item>[] = [{}, { id: 'b2' }, {}, { file: 'videos/other.mp4' }, {}];
    const renamed = relinked.map((entry, i) => ({ key: entry.key, item: { ...entry.item, ...changes[i] } }));
    const again = buildNodes({ ...sources(linked), items: renamed, positions: after.positions }, after);
    expect(again.nodes.map((node, i) => node === after.nodes[i])).toEqual([true, false, true, false, true]);
    expect(again.nodes.map((node) => [node.data.label, node.data.mediaSrc])).toEqual(
      renamed.map(({ item }) => [item.id, `media:/root/${item.file}`]),
    );
    // Selecting them all changes every node, and each keeps its picture's address.
    const selected = buildNodes({ ...sources(linked), items: renamed, positions: again.positions, selectedIds: new Set(renamed.map(({ item }) => item.id)) }, again);
    expect(selected.nodes.map((node, i) => node !== again.nodes[i] && node.data.isSelected && node.data.mediaSrc === again.nodes[i]!.data.mediaSrc)).toEqual([true, true, true, true, true]);
  });

  it('adds the next links and keeps the record of every serial link', () => {
    const first = buildFlowEdges(entries, null, NO_EDGES, true);
    const after = buildFlowEdges(relinked, null, first, false);
    expect(after.records).toEqual(buildFlowEdges(relinked, null, NO_EDGES, true).records);
    const serial = (edges: EdgeBuild) => edges.records.filter((edge) => edge.data?.kind === 'serial');
    expect(serial(after).length).toBe(unlinked.length);
    serial(after).forEach((edge, i) => expect(edge, edge.id).toBe(serial(first)[i]));
  });
});

describe('canvas edges after a run of edits', () => {
  // A small generator, so that a failing run can be replayed exactly.
  function random(seed: number) {
    return (below: number) => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed % below;
    };
  }

  it('equal the edges built from nothing, and keep every record the edit left alone', () => {
    const pick = random(7);
    const ids = ['a', 'b', 'c', 'd', 'e', 'f'];
    let items: Item[] = ids.map((id) => image(id, { next: ids[(ids.indexOf(id) + 1) % ids.length]! }));
    let entries = keyed(items);
    let previous = buildFlowEdges(entries, null, NO_EDGES, true);
    for (let step = 0; step < 400; step++) {
      const at = pick(items.length);
      const item = items[at]!;
      const target = ids[pick(ids.length)]!;
      const edits: Item[] = [
        { ...item, next: pick(4) === 0 ? '' : target },
        { ...item, serial_triggers: [...item.serial_triggers, { receive: pick(3), jump_to: target }] },
        { ...item, serial_triggers: item.serial_triggers.slice(1) },
        { ...item, serial_triggers: item.serial_triggers.map((trigger, i) => (i === 0 ? { ...trigger, jump_to: target } : trigger)) },
        { ...item, timeout: pick(9) },
      ];
      items = items.map((each, i) => (i === at ? edits[pick(edits.length)]! : each));
      // Entries of untouched items stay the same objects, as the editor hands them out.
      entries = entries.map((entry, i) => (i === at ? { key: entry.key, item: items[i]! } : entry));
      const selected = step % 50 === 0 ? ids[pick(ids.length)]! : null;
      // No edit here changes an id or a file.
      const edges = buildFlowEdges(entries, selected, previous, false);
      const fresh = buildFlowEdges(entries, selected, NO_EDGES, true);
      expect(edges.records, `step ${step}`).toEqual(fresh.records);
      const before = new Map(previous.records.map((edge) => [edge.id, edge]));
      for (const edge of edges.records) {
        const old = before.get(edge.id);
        if (old && JSON.stringify(old) === JSON.stringify(edge)) expect(edge, `step ${step}: ${edge.id}`).toBe(old);
      }
      previous = edges;
    }
  });
});
