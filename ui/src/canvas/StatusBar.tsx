import { useEffect, useRef, useState } from 'react';

import { NO_ISSUES_TEXT, blockingCountText, countIssues, warningCountText } from '../editor/issueSummary';
import type { Issue } from '../editor/liveCheck';

export function StatusBar({ issues, onFocusItem }: { issues: readonly Issue[]; onFocusItem(id: string): void }) {
  const [open, setOpen] = useState(false);
  const bar = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (!bar.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('mousedown', onPress, true);
    return () => document.removeEventListener('mousedown', onPress, true);
  }, [open]);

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
              {issue.message}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
