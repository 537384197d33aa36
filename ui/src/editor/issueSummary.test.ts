import { describe, expect, it } from 'vitest';
import {
  blockingCountText,
  countIssues,
  saveErrorsHeading,
  saveWarningsPrompt,
  warningCountText,
} from './issueSummary';
import type { Issue } from './liveCheck';

const blocking: Issue = { severity: 'blocking', message: 'b' };
const warning: Issue = { severity: 'warning', message: 'w', itemId: 'x' };

describe('issue counts and texts', () => {
  it.each([
    [[], 0, 0],
    [[blocking], 1, 0],
    [[warning, blocking, warning, warning], 1, 3],
  ])('counts blocking issues and warnings', (issues, b, w) => {
    expect(countIssues(issues)).toEqual({ blocking: b, warnings: w });
  });

  it.each([
    [1, '1 blocking', '1 warning', '1 warning — save anyway?', "Can't save — 1 blocking issue(s)"],
    [3, '3 blocking', '3 warnings', '3 warnings — save anyway?', "Can't save — 3 blocking issue(s)"],
  ])('for %i', (n, blockingText, warningText, prompt, heading) => {
    expect(blockingCountText(n)).toBe(blockingText);
    expect(warningCountText(n)).toBe(warningText);
    expect(saveWarningsPrompt(n)).toBe(prompt);
    expect(saveErrorsHeading(n)).toBe(heading);
  });
});
