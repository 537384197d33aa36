import { memo, useMemo, useState } from 'react';
import type { KeyboardEvent } from 'react';

import { NO_MATCH_TEXT, findStatus, matchingIds, stepMatch } from '../editor/find';
import { focusItem } from '../editor/operations';
import { useEditor, useEditorStore } from '../editor/useEditor';

const STEP_KEYS: Record<string, (event: KeyboardEvent) => 1 | -1> = {
  Enter: (event) => (event.shiftKey ? -1 : 1),
  ArrowDown: () => 1,
  ArrowUp: () => -1,
};

/**
 * The canvas's search box: matches item ids and file names as the author types; Enter
 * and the arrow keys select each match in turn and bring it into view.
 */
export const FindBox = memo(function FindBox() {
  const store = useEditorStore();
  const items = useEditor((state) => state.document.playlist);
  const selectedId = useEditor((state) => state.selectedId);
  const [query, setQuery] = useState('');
  const matches = useMemo(() => matchingIds(items, query), [items, query]);
  const status = findStatus(query, matches, selectedId);
  // Nothing to find on an empty canvas, whose hint would sit under the box in a narrow window.
  if (items.length === 0) return null;

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    const direction = STEP_KEYS[event.key]?.(event);
    if (direction === undefined) return;
    // The arrows would otherwise move the caret to either end of the text.
    event.preventDefault();
    const id = stepMatch(matches, store.get().selectedId, direction);
    if (id !== null) store.update((state) => focusItem(state, id, performance.now()));
  };

  return (
    <div className="canvas-panel__find" role="search">
      <input
        type="search"
        className="text-field canvas-panel__find-input"
        placeholder="Find item…"
        aria-label="Find item"
        title="Finds items whose id or file name holds the text, in any case. Enter or ↓: next; ↑: previous."
        spellCheck={false}
        value={query}
        onChange={(event) => setQuery(event.target.value)}
        onKeyDown={onKeyDown}
      />
      {status !== '' && (
        <span
          className={`canvas-panel__find-status${status === NO_MATCH_TEXT ? ' canvas-panel__find-status--none' : ''}`}
          role="status"
        >
          {status}
        </span>
      )}
    </div>
  );
});
