import type { EditorState } from '../editor/state';
import type { Action } from '../state/action';

export type EditorAction = Action<EditorState>;

/** What the menu bar offers, each with the rule for when it can be chosen. */
export interface EditorActions {
  readonly openPlayRoot: EditorAction;
  readonly save: EditorAction;
  readonly exit: EditorAction;
  readonly selectAll: EditorAction;
  readonly linkInOrder: EditorAction;
  readonly linkInOrderAsLoop: EditorAction;
  readonly duplicate: EditorAction;
  readonly delete: EditorAction;
  readonly deleteKeepingChain: EditorAction;
  readonly zoomToFit: EditorAction;
  readonly tidyLayout: EditorAction;
  readonly toggleOverview: EditorAction;
  readonly simulatePlayback: EditorAction;
  readonly about: EditorAction;
  /** The recent play-roots are entries made from their paths. */
  readonly openRecent: (path: string) => void;
}

/** How each action runs; the shell supplies them. What one answers, if anything, is not awaited. */
export type ActionRuns = { readonly [name in Exclude<keyof EditorActions, 'openRecent'>]: () => unknown } & {
  readonly openRecent: (path: string) => unknown;
};

const started = (run: () => unknown) => () => void run();

// Read on every step of the editor by each entry shown, so each is a count, or a walk
// that stops at the first item that settles it. The selection holds only ids items carry.
const somethingSelected = (state: EditorState) => state.selectedIds.size > 0;
const severalSelected = (state: EditorState) => state.selectedIds.size >= 2;
// Choosing it when every item is selected already would change nothing. Two items may
// share an id while the author mends it, so fewer ids than items is not enough to say.
const notAllSelected = ({ selectedIds, document }: EditorState) =>
  selectedIds.size < document.playlist.length && document.playlist.some((item) => !selectedIds.has(item.id));

export function editorActions(runs: ActionRuns): EditorActions {
  return {
    openPlayRoot: { label: 'Open play-root…', run: started(runs.openPlayRoot) },
    // A second save asked for meanwhile would only wait for the first; the entry says so
    // by being unavailable until the first answers.
    save: { label: 'Save', run: started(runs.save), enabled: (state) => !state.saving },
    exit: { label: 'Exit', run: started(runs.exit) },
    selectAll: { label: 'Select all', run: started(runs.selectAll), enabled: notAllSelected },
    linkInOrder: { label: 'Link in order', run: started(runs.linkInOrder), enabled: severalSelected },
    linkInOrderAsLoop: { label: 'Link in order as a loop', run: started(runs.linkInOrderAsLoop), enabled: severalSelected },
    duplicate: { label: 'Duplicate', run: started(runs.duplicate), enabled: somethingSelected },
    delete: { label: 'Delete…', run: started(runs.delete), enabled: somethingSelected },
    deleteKeepingChain: { label: 'Delete, keeping the chain…', run: started(runs.deleteKeepingChain), enabled: somethingSelected },
    zoomToFit: { label: 'Zoom to fit', run: started(runs.zoomToFit) },
    tidyLayout: { label: 'Tidy layout', run: started(runs.tidyLayout) },
    toggleOverview: { label: 'Show overview', run: started(runs.toggleOverview), checked: (state) => state.showOverview },
    simulatePlayback: { label: 'Simulate playback', run: started(runs.simulatePlayback) },
    about: { label: 'About', run: started(runs.about) },
    openRecent: (path) => void runs.openRecent(path),
  };
}
