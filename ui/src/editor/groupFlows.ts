// The group changes that ask the author first. Each acts on the items that were selected
// when it was asked for, even if the selection moves while the host is asking.
import type { MessageBoxRequest } from '../host';
import { isolatedName } from '../names/nameText';
import {
  chainReconnections,
  deleteSelected,
  deleteSelectedKeepingChain,
  linkInOrder,
  nextsReplaced,
  orderOfSelection,
} from './groupOperations';
import { selectMany } from './groupOperations';
import type { EditorState } from './state';

export interface GroupFlowContext {
  current(): EditorState;
  update(change: (state: EditorState) => EditorState): void;
  messageBox(request: MessageBoxRequest): Promise<string>;
}

export function deleteConfirmationText(id: string): string {
  return `Delete "${id}"? This can't be undone.`;
}

const counted = (count: number, one: string, many: string) => `${count} ${count === 1 ? one : many}`;

export function deleteManyText(count: number): string {
  return `Delete ${count} items? This can't be undone.`;
}

export function deleteKeepingChainText(count: number, reconnected: number): string {
  return `Delete ${counted(count, 'item', 'items')} and reconnect ${counted(reconnected, 'link', 'links')}? This can't be undone.`;
}

export function replaceNextText(count: number): string {
  return `Replace the next of ${counted(count, 'item', 'items')}?`;
}

async function confirmed(context: GroupFlowContext, text: string): Promise<boolean> {
  return (await context.messageBox({ text, buttons: 'OkCancel' })) === 'Ok';
}

/** The selection as it was asked about, taken again once the author has answered. */
function reselected(state: EditorState, ids: readonly string[]): EditorState {
  return selectMany(state, ids);
}

/** One question for the whole selection; one item keeps the single item's own question. */
export async function deleteSelection(context: GroupFlowContext): Promise<void> {
  const ids = [...context.current().selectedIds];
  if (ids.length === 0) return;
  // A message box takes plain text: the id is set apart by the isolate characters.
  const text = ids.length === 1 ? deleteConfirmationText(isolatedName(ids[0]!)) : deleteManyText(ids.length);
  if (!(await confirmed(context, text))) return;
  context.update((state) => deleteSelected(reselected(state, ids)));
}

export async function deleteSelectionKeepingChain(context: GroupFlowContext): Promise<void> {
  const state = context.current();
  const ids = [...state.selectedIds];
  if (ids.length === 0) return;
  const reconnected = chainReconnections(state, state.selectedIds).links.size;
  if (!(await confirmed(context, deleteKeepingChainText(ids.length, reconnected)))) return;
  context.update((now) => deleteSelectedKeepingChain(reselected(now, ids)));
}

/** Asks first only when a `next` already set would be replaced. */
export async function linkSelectionInOrder(context: GroupFlowContext, loop: boolean): Promise<void> {
  const state = context.current();
  const ordered = orderOfSelection(state);
  if (ordered.length < 2) return;
  const replaced = nextsReplaced(state, ordered, loop);
  if (replaced > 0 && !(await confirmed(context, replaceNextText(replaced)))) return;
  context.update((now) => linkInOrder(now, ordered, loop));
}
