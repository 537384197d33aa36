import type { Issue } from './liveCheck';

export interface IssueCounts {
  readonly blocking: number;
  readonly warnings: number;
}

export function countIssues(issues: readonly Issue[]): IssueCounts {
  let blocking = 0;
  for (const issue of issues) if (issue.severity === 'blocking') blocking++;
  return { blocking, warnings: issues.length - blocking };
}

export const NO_ISSUES_TEXT = 'No validation issues';

export function blockingCountText(count: number): string {
  return `${count} blocking`;
}

export function warningCountText(count: number): string {
  return count === 1 ? '1 warning' : `${count} warnings`;
}

/** The confirmation asked before saving a document with warnings. */
export function saveWarningsPrompt(count: number): string {
  return `${warningCountText(count)} — save anyway?`;
}

/** Heading of the save error overlay; "(s)" is meant literally. */
export function saveErrorsHeading(count: number): string {
  return `Can't save — ${count} blocking issue(s)`;
}
