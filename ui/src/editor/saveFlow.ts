import type { MessageBoxRequest } from '../host';
import type { PlaylistFile } from '../playlist/types';
import { countIssues, saveWarningsPrompt } from './issueSummary';
import { editorIssues } from './derived';
import { TOAST_MS, hideToast, saveFailed, saveSucceeded, setBusy } from './operations';
import { playlistForSave } from './save';
import type { EditorState } from './state';

// Names this tool in the files it writes.
export const AUTHORED_WITH = `Brivo Rezevi ${__APP_VERSION__}`;

export const UNSAVED_CHANGES_BOX: MessageBoxRequest = {
  title: 'Unsaved changes',
  text: 'You have unsaved changes.\n\nOK = save and exit\nNo = discard changes and exit\nCancel = continue editing',
  kind: 'warning',
  buttons: { yes: 'OK', no: 'No', cancel: 'Cancel' },
};

// What the flows need from the editor and the host; the shell supplies the real ones and
// tests supply fakes.
export interface FlowContext {
  playRoot: string;
  // The editor state as it is at the moment of asking, not when the flow started.
  current(): EditorState;
  update(change: (state: EditorState) => EditorState): void;
  messageBox(request: MessageBoxRequest): Promise<string>;
  savePlaylist(args: { playRoot: string; playlist: PlaylistFile; authoredWith: string }): Promise<unknown>;
  now(): number;
  later(run: () => void, ms: number): void;
}

function failureTexts(error: unknown): string[] {
  return Array.isArray(error) ? error.map(String) : [String(error)];
}

// Answers whether the document was written.
export async function save(context: FlowContext): Promise<boolean> {
  const warnings = countIssues(editorIssues(context.current())).warnings;
  if (warnings > 0) {
    const answer = await context.messageBox({ text: saveWarningsPrompt(warnings), buttons: 'OkCancel' });
    if (answer !== 'Ok') return false;
  }
  // The document as it stands when the save goes out; later edits are not in the file
  // and keep the editor marked unsaved.
  const sent = context.current().document;
  try {
    await context.savePlaylist({ playRoot: context.playRoot, playlist: playlistForSave(sent), authoredWith: AUTHORED_WITH });
  } catch (error) {
    context.update((state) => saveFailed(state, failureTexts(error)));
    return false;
  }
  const shownAt = context.now();
  context.update((state) => saveSucceeded(state, sent, shownAt));
  context.later(() => context.update((state) => hideToast(state, shownAt)), TOAST_MS);
  return true;
}

// Answers whether the author may leave the editor.
export async function guardUnsavedChanges(context: FlowContext): Promise<boolean> {
  if (!context.current().isDirty) return true;
  const answer = await context.messageBox(UNSAVED_CHANGES_BOX);
  if (answer !== 'OK') return answer === 'No';
  context.update((state) => setBusy(state, true));
  try {
    return await save(context);
  } finally {
    context.update((state) => setBusy(state, false));
  }
}
