import type { MessageBoxRequest } from '../host';
import { changedOnDisk } from '../host/commands';
import type { PlaylistFile } from '../playlist/types';
import { countIssues, saveWarningsPrompt } from './issueSummary';
import { editorIssues } from './derived';
import { TOAST_MS, hideToast, saveFailed, saveSucceeded, setBusy, setSaving } from './operations';
import { playlistForSave } from './save';
import type { EditorState } from './state';

// Names this tool in the files it writes.
export const AUTHORED_WITH = `${__APP_NAME__} ${__APP_VERSION__}`;

export const UNSAVED_CHANGES_BOX: MessageBoxRequest = {
  title: 'Unsaved changes',
  text: 'You have unsaved changes.\n\nOK = save and exit\nNo = discard changes and exit\nCancel = continue editing',
  kind: 'warning',
  buttons: { yes: 'OK', no: 'No', cancel: 'Cancel' },
};

// Asked when playlist.brv changed on disk since the document was loaded or last saved. The
// buttons say what they do, so the text needs no legend; closing the box keeps editing.
export const OVERWRITE = 'Overwrite';
export const CHANGED_ON_DISK_BOX: MessageBoxRequest = {
  title: 'playlist.brv changed on disk',
  text: 'playlist.brv was changed by another program since it was opened.',
  kind: 'warning',
  buttons: { yes: OVERWRITE, cancel: 'Keep editing' },
};

export interface SaveArgs {
  playRoot: string;
  playlist: PlaylistFile;
  authoredWith: string;
  versionStamp: string | null;
}

// What the flows need from the editor and the host; the shell supplies the real ones and
// tests supply fakes.
export interface FlowContext {
  playRoot: string;
  // The editor state as it is at the moment of asking, not when the flow started.
  current(): EditorState;
  update(change: (state: EditorState) => EditorState): void;
  messageBox(request: MessageBoxRequest): Promise<string>;
  /** Answers the stamp of the file written; rejects as savePlaylistFile does. */
  savePlaylist(args: SaveArgs): Promise<string | null>;
  now(): number;
  later(run: () => void, ms: number): void;
}

function failureTexts(error: unknown): string[] {
  if (Array.isArray(error)) return error.map(String);
  if (typeof error === 'object' && error !== null && 'message' in error) return [String(error.message)];
  return [String(error)];
}

// Saving and the guard that may save, for one editor. One save runs at a time: the version
// stamp a save hands back is the one the previous save received, so two saves in flight
// at once would each claim the same version and the second would be refused as if
// another program had written the file.
export interface SaveFlow {
  /**
   * Answers whether the document was written. Asked while a save runs, it waits for that
   * one and then decides afresh: a document that is by then saved needs nothing more.
   */
  save(): Promise<boolean>;
  /** Answers whether the author may leave the editor. */
  guardUnsavedChanges(): Promise<boolean>;
}

export function createSaveFlow(context: FlowContext): SaveFlow {
  let running: Promise<boolean> | null = null;

  const save = async (): Promise<boolean> => {
    let waited = false;
    // Several may wait for one save; the first to wake starts the next and the others
    // wait for that one in turn.
    while (running !== null) {
      waited = true;
      await running.catch(() => false);
    }
    if (waited && !context.current().isDirty) return true;
    const started: Promise<boolean> = saveOnce(context).finally(() => {
      if (running === started) running = null;
    });
    running = started;
    return started;
  };

  const guardUnsavedChanges = async (): Promise<boolean> => {
    if (!context.current().isDirty) return true;
    const answer = await context.messageBox(UNSAVED_CHANGES_BOX);
    if (answer !== 'OK') return answer === 'No';
    context.update((state) => setBusy(state, true));
    try {
      return await save();
    } finally {
      context.update((state) => setBusy(state, false));
    }
  };

  return { save, guardUnsavedChanges };
}

async function saveOnce(context: FlowContext): Promise<boolean> {
  context.update((state) => setSaving(state, true));
  try {
    return await writeDocument(context);
  } finally {
    context.update((state) => setSaving(state, false));
  }
}

async function writeDocument(context: FlowContext): Promise<boolean> {
  const warnings = countIssues(editorIssues(context.current())).warnings;
  if (warnings > 0) {
    const answer = await context.messageBox({ text: saveWarningsPrompt(warnings), buttons: 'OkCancel' });
    if (answer !== 'Ok') return false;
  }
  // The document as it stands when the save goes out; later edits are not in the file
  // and keep the editor marked unsaved.
  const sent = context.current().document;
  const playlist = playlistForSave(sent);
  let versionStamp = context.current().versionStamp;
  let written: string | null;
  for (;;) {
    try {
      written = await context.savePlaylist({ playRoot: context.playRoot, playlist, authoredWith: AUTHORED_WITH, versionStamp });
      break;
    } catch (error) {
      const changed = changedOnDisk(error);
      if (changed === null) {
        context.update((state) => saveFailed(state, failureTexts(error)));
        return false;
      }
      // Overwriting hands back the version just reported, so a further change made while
      // the author decided is asked about again rather than lost.
      if ((await context.messageBox(CHANGED_ON_DISK_BOX)) !== OVERWRITE) return false;
      versionStamp = changed.versionStamp;
    }
  }
  const shownAt = context.now();
  context.update((state) => saveSucceeded(state, sent, shownAt, written));
  context.later(() => context.update((state) => hideToast(state, shownAt)), TOAST_MS);
  return true;
}
