import { describe, expect, it } from 'vitest';
import { NODE_HEIGHT, NODE_WIDTH } from './CanvasNode';
import { boxBetween, canvasKeyAction, idsInBox, nodeAt, selectionMovedBy } from './gestures';

const node = (label: string, x: number, y: number, isSelected = false) => ({ position: { x, y }, data: { label, isSelected } });
// a and b overlap (b drawn above); c stands apart.
const nodes = [node('a', 0, 0, true), node('b', 100, 50), node('c', 400, 300, true)];

describe('canvas gestures', () => {
  it('a box takes every node it touches, drawn in any direction', () => {
    const cases: [string, [number, number], [number, number], string[]][] = [
      ['around nothing', [-50, -50], [-10, -10], []],
      ['grazing the corner of a', [-50, -50], [0, 0], ['a']],
      ['over part of a and b', [120, 100], [110, 60], ['a', 'b']],
      ['up and left across all', [400 + NODE_WIDTH, 300 + NODE_HEIGHT], [10, 10], ['a', 'b', 'c']],
      ['between b and c', [100 + NODE_WIDTH + 1, 0], [399, 299], []],
    ];
    for (const [what, from, to, ids] of cases) {
      expect(idsInBox(nodes, boxBetween({ x: from[0], y: from[1] }, { x: to[0], y: to[1] })), what).toEqual(ids);
    }
  });

  it('the node under the pointer is the one drawn on top', () => {
    expect(nodeAt(nodes, { x: 110, y: 60 })?.data.label).toBe('b');
    expect(nodeAt(nodes, { x: 50, y: 20 })?.data.label).toBe('a');
    expect(nodeAt(nodes, { x: 300, y: 20 })).toBeNull();
  });

  it('arrow keys move only the selected nodes, each by the same step', () => {
    expect(selectionMovedBy(nodes, 0, -10)).toEqual(
      new Map([
        ['a', { x: 0, y: -10 }],
        ['c', { x: 400, y: 290 }],
      ]),
    );
  });

  it('keys map to the canvas actions; others and modified ones are left alone', () => {
    const press = (key: string, mods: Partial<Record<'ctrlKey' | 'metaKey' | 'altKey', boolean>> = {}) =>
      canvasKeyAction({ key, ctrlKey: false, metaKey: false, altKey: false, ...mods });
    expect(press('Delete')).toEqual({ kind: 'delete' });
    expect(press('Backspace')).toEqual({ kind: 'delete' });
    expect(press('a', { ctrlKey: true })).toEqual({ kind: 'select all' });
    expect(press('a', { metaKey: true })).toEqual({ kind: 'select all' });
    expect(press('Escape')).toEqual({ kind: 'select none' });
    expect(press('ArrowLeft')).toEqual({ kind: 'move', dx: -10, dy: 0 });
    expect(press('ArrowDown')).toEqual({ kind: 'move', dx: 0, dy: 10 });
    expect([press('a'), press('z', { ctrlKey: true }), press('Delete', { altKey: true }), press('c', { metaKey: true })]).toEqual([
      null,
      null,
      null,
      null,
    ]);
  });
});
