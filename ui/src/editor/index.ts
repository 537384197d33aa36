export type { DragPayload, EditorState, FocusRequest, OpenPlayRoot } from './state';
export { createEditorState } from './state';
export type { ItemChanges } from './operations';
export {
  NEW_IMAGE_TIMEOUT,
  TOAST_MS,
  createItem,
  deleteItem,
  dismissSaveErrors,
  focusItem,
  hideToast,
  moveItem,
  newItemId,
  saveFailed,
  saveSucceeded,
  select,
  setPlayStart,
  updateFields,
  zoomToFit,
} from './operations';
export { editorIssues, placedFiles, selectedIsStart, selectedItem } from './derived';
export type { Issue, IssueSeverity, ScanPaths } from './liveCheck';
export { isBlankPlayStart, issueMessages, knownMediaPaths, liveCheck } from './liveCheck';
export type { Resolver } from './references';
export { editorBaseName, makeResolver, resolveIndex, resolveReference, traversalIds, traversalOrder } from './references';
export type { Point } from './layout';
export { initialLayout } from './layout';
export { playlistForSave } from './save';
export type { IssueCounts } from './issueSummary';
export {
  NO_ISSUES_TEXT,
  blockingCountText,
  countIssues,
  saveErrorsHeading,
  saveWarningsPrompt,
  warningCountText,
} from './issueSummary';
