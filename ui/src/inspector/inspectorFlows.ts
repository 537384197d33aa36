// The inspector's two exchanges with the author that go through the host: choosing a
// file to relink an item to, and confirming a delete. Each acts on the item it was
// started for, even if the selection moves while the host is asking.
import { scanHas } from '../editor/diskFollow';
import { deleteItem, updateFields } from '../editor/operations';
import type { EditorState } from '../editor/state';
import type { MessageBoxRequest } from '../host';
import { isolatedName } from '../names/nameText';
import { deleteConfirmationText } from '../editor/groupFlows';
import { LOCATE_FILE_TITLE } from './fields';

export interface InspectorFlowContext {
  playRoot: string;
  current(): EditorState;
  update(change: (state: EditorState) => EditorState): void;
  pickRelinkFile(playRoot: string, subfolder: string): Promise<string | null>;
  /** Takes a fresh scan of the play-root into the editor. */
  rescan(): Promise<void>;
  messageBox(request: MessageBoxRequest): Promise<string>;
}

function hasItem(state: EditorState, id: string): boolean {
  return state.document.playlist.some((item) => item.id === id);
}

/**
 * A chosen file becomes the item's `file`; a cancel changes nothing; a refusal is shown. A
 * file the editor's scan does not list (copied in or renamed since) is scanned for first,
 * so that the live check knows it when the item takes it.
 */
export async function relinkItem(context: InspectorFlowContext, id: string, subfolder: string): Promise<void> {
  let chosen: string | null;
  try {
    chosen = await context.pickRelinkFile(context.playRoot, subfolder);
  } catch (error) {
    await context.messageBox({ title: LOCATE_FILE_TITLE, text: String(error), kind: 'error' });
    return;
  }
  // An item deleted while the picker was open has nothing left to relink.
  if (chosen === null || !hasItem(context.current(), id)) return;
  const file = chosen;
  if (!scanHas(context.current().scan, file)) {
    // Without a fresh scan the relink still goes through, as it always did.
    await context.rescan().catch(() => undefined);
    if (!hasItem(context.current(), id)) return;
  }
  context.update((state) => updateFields(state, id, { file }));
}

export async function deleteAfterConfirming(context: InspectorFlowContext, id: string): Promise<void> {
  // A message box takes plain text: the id is set apart by the isolate characters.
  const answer = await context.messageBox({ text: deleteConfirmationText(isolatedName(id)), buttons: 'OkCancel' });
  if (answer === 'Ok' && hasItem(context.current(), id)) context.update((state) => deleteItem(state, id));
}
