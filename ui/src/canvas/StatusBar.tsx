import { memo, useCallback, useRef, useState } from 'react';

import { issueMessageText } from '../editor/issueNames';
import { NO_ISSUES_TEXT, blockingCountText, countIssues, warningCountText } from '../editor/issueSummary';
import { focusItem } from '../editor/operations';
import { useEditor, useEditorModel, useEditorStore } from '../editor/useEditor';
import { ShownText } from '../names/ShownName';
import { useDismiss } from '../state/useDismiss';

// The issues stay the very same list while an edit leaves them alone, so moving a node does not draw the bar again.
export const StatusBar = memo(function StatusBar() {
  const issues = useEditor(useEditorModel().issues);
  const store = useEditorStore();
  const onFocusItem = (id: string) => store.update((state) => focusItem(state, id, performance.now()));
  const [open, setOpen] = useState(false);
  const bar = useRef<HTMLDivElement>(null);
  useDismiss(bar, open, useCallback(() => setOpen(false), []));

  if (issues.length === 0) {
    // The popover ends with the last issue; it must not reappear on its own with the next one.
    if (open) setOpen(false);
    return (
      <div className="canvas-panel__status-bar" ref={bar}>
        <span className="canvas-panel__status-ok">{NO_ISSUES_TEXT}</span>
      </div>
    );
  }

  const { blocking, warnings } = countIssues(issues);
  return (
    <div className="canvas-panel__status-bar" ref={bar}>
      <button
        type="button"
        className="canvas-panel__status-toggle"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        {blocking > 0 && (
          <span className="canvas-panel__status-count canvas-panel__status-count--blocking">
            {blockingCountText(blocking)}
          </span>
        )}
        {warnings > 0 && (
          <span className="canvas-panel__status-count canvas-panel__status-count--warning">
            {warningCountText(warnings)}
          </span>
        )}
      </button>
      {open && (
        <div className="canvas-panel__status-popover">
          {issues.map((issue, index) => (
            <button
              key={index}
              type="button"
              className={`canvas-panel__status-item canvas-panel__status-item--${issue.severity}`}
              disabled={issue.itemId === undefined}
              onClick={() => {
                if (issue.itemId === undefined) return;
                setOpen(false);
                onFocusItem(issue.itemId);
              }}
            >
              <ShownText text={issueMessageText(issue.message)} />
            </button>
          ))}
        </div>
      )}
    </div>
  );
});
