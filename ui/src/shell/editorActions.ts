import type { EditorState } from '../editor/state';
import type { Action } from '../state/action';

export type EditorAction = Action<EditorState>;

/** What the menu bar offers, each with the rule for when it can be chosen. */
export interface EditorActions {
  readonly openPlayRoot: EditorAction;
  readonly save: EditorAction;
  readonly exit: EditorAction;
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

export function editorActions(runs: ActionRuns): EditorActions {
  return {
    openPlayRoot: { label: 'Open play-root…', run: started(runs.openPlayRoot) },
    // A second save asked for meanwhile would only wait for the first; the entry says so
    // by being unavailable until the first answers.
    save: { label: 'Save', run: started(runs.save), enabled: (state) => !state.saving },
    exit: { label: 'Exit', run: started(runs.exit) },
    zoomToFit: { label: 'Zoom to fit', run: started(runs.zoomToFit) },
    tidyLayout: { label: 'Tidy layout', run: started(runs.tidyLayout) },
    toggleOverview: { label: 'Show overview', run: started(runs.toggleOverview), checked: (state) => state.showOverview },
    simulatePlayback: { label: 'Simulate playback', run: started(runs.simulatePlayback) },
    about: { label: 'About', run: started(runs.about) },
    openRecent: (path) => void runs.openRecent(path),
  };
}
