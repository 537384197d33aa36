import type { MediaKind } from '../playlist/itemRules';
import { createStore } from '../state/store';
import type { PreviewPlacement } from './previewPlacement';

/** The one preview the library shows, under the pointer. */
export interface PreviewRecord {
  readonly mediaUrl: string;
  readonly kind: MediaKind;
  readonly placement: PreviewPlacement;
}

/**
 * Holds the preview apart from the rows, so that a pointer moving over the library redraws
 * the preview box alone, never the thousands of rows.
 */
export interface PreviewStore {
  readonly get: () => PreviewRecord | null;
  readonly show: (record: PreviewRecord | null) => void;
  readonly subscribe: (listener: () => void) => () => void;
}

export function createPreviewStore(): PreviewStore {
  const store = createStore<PreviewRecord | null>(null);
  return { get: store.get, show: (record) => store.update(() => record), subscribe: store.subscribe };
}
