import { describe, expect, it } from 'vitest';

import { playlist, scanOf, video } from '../playlist/testing';
import { deleteSelection, deleteSelectionKeepingChain, linkSelectionInOrder } from './groupFlows';
import type { GroupFlowContext } from './groupFlows';
import { selectMany } from './groupOperations';
import { createEditorState } from './state';
import type { EditorState } from './state';

function context(selected: string[], answer: 'Ok' | 'Cancel') {
  const items = [video('a', { next: 'b' }), video('b', { next: 'c' }), video('c'), video('d')];
  const base = createEditorState({ scan: scanOf([]), playlist: playlist('a', items) });
  let state = selectMany({ ...base, positions: new Map(items.map((item, at) => [item.id, { x: 0, y: at * 200 }])) }, selected);
  const asked: string[] = [];
  const flow: GroupFlowContext = {
    current: () => state,
    update: (change) => void (state = change(state)),
    messageBox: (request) => {
      asked.push(request.text);
      return Promise.resolve(answer);
    },
  };
  return { flow, asked, state: (): EditorState => state };
}

const ids = (state: EditorState) => state.document.playlist.map((item) => item.id);

describe('group flows', () => {
  it.each([
    ['one item keeps its own question', ['b'], 'Ok', 'Delete "\u2068b\u2069"? This can\'t be undone.', ['a', 'c', 'd']],
    ['several are asked about once', ['b', 'c'], 'Ok', "Delete 2 items? This can't be undone.", ['a', 'd']],
    ['a cancel deletes nothing', ['b', 'c'], 'Cancel', "Delete 2 items? This can't be undone.", ['a', 'b', 'c', 'd']],
  ] as const)('delete: %s', async (_, selected, answer, question, left) => {
    const { flow, asked, state } = context([...selected], answer);
    await deleteSelection(flow);
    expect(asked).toEqual([question]);
    expect(ids(state())).toEqual(left);
  });

  it('delete keeping the chain says how many links it reconnects', async () => {
    const { flow, asked, state } = context(['b'], 'Ok');
    await deleteSelectionKeepingChain(flow);
    expect(asked).toEqual(["Delete 1 item and reconnect 1 link? This can't be undone."]);
    expect(state().document.playlist[0]!.next).toBe('c');
  });

  it.each([
    ['asks nothing when no next is replaced', ['c', 'd'], 'Cancel', [], 'd'],
    ['asks before replacing a next, and changes nothing on Cancel', ['a', 'c'], 'Cancel', ['Replace the next of 1 item?'], null],
    ['replaces on OK', ['a', 'c'], 'Ok', ['Replace the next of 1 item?'], 'c'],
  ] as const)('link in order %s', async (_, selected, answer, questions, nextOfFirst) => {
    const { flow, asked, state } = context([...selected], answer);
    await linkSelectionInOrder(flow, false);
    expect(asked).toEqual(questions);
    const first = state().document.playlist.find((item) => item.id === selected[0])!;
    expect(first.next ?? null).toBe(nextOfFirst ?? (selected[0] === 'a' ? 'b' : null));
  });
});
