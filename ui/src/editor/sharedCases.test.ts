// Rules the back end implements too: both test suites read the same tables of cases
// (testdata/shared_cases at the top of the repository), so the two cannot drift apart.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { playlist, video } from '../playlist/testing';
import type { Item } from '../playlist/types';
import { knownMediaPaths, liveCheck } from './liveCheck';
import { newItemId } from './operations';

function sharedCases<T>(name: string): T[] {
  return JSON.parse(readFileSync(new URL(`../../../testdata/shared_cases/${name}`, import.meta.url), 'utf8')) as T[];
}

interface IssueCase {
  name: string;
  files: string[];
  play_start: string;
  items: Partial<Item>[];
  issues: string[];
}

interface IdCase {
  name: string;
  taken: string[];
  file: string;
  id: string;
}

describe('the live check agrees with the save check', () => {
  it.each(sharedCases<IssueCase>('blocking_issues.json').map((c) => [c.name, c] as const))('%s', (_, c) => {
    const entries = (folder: string) =>
      c.files
        .filter((file) => file.startsWith(`${folder}/`))
        .map((relative_path) => ({ name: relative_path.slice(folder.length + 1), relative_path }));
    const scan = { videos: entries('videos'), images: entries('images') };
    const items = c.items.map((item) => ({ serial_triggers: [], time_triggers: [], ...item }) as Item);
    const blocking = liveCheck(playlist(c.play_start, items), knownMediaPaths(scan)).filter(
      (issue) => issue.severity === 'blocking',
    );
    expect(blocking.map((issue) => issue.message)).toEqual(c.issues);
  });
});

describe('a placed item is numbered as load numbers an item without id', () => {
  it.each(sharedCases<IdCase>('new_ids.json').map((c) => [c.name, c] as const))('%s', (_, c) => {
    expect(newItemId(c.taken.map((id) => video(id)), c.file)).toBe(c.id);
  });
});
