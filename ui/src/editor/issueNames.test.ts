import { expect, it } from 'vitest';

import { issueMessageText } from './issueNames';
import { issueMessages } from './liveCheck';

it.each([
  ['a duplicate id', issueMessages.duplicateId('a"b'), ['Duplicate id "', { name: 'a"b' }, '" is used by more than one item.']],
  ['an unresolved start', issueMessages.startUnresolved('\u202eb'), ['play_start "', { name: '\u202eb' }, '" doesn\'t match any item.']],
  [
    'a missing file, the names holding the words around them',
    issueMessages.missingFile('x": file "y', 'videos/a.mp4'),
    ['Item "', { name: 'x": file "y' }, '": file "', { name: 'videos/a.mp4' }, '" doesn\'t exist.'],
  ],
  [
    'a missing reversed file',
    issueMessages.missingReversedFile('a', ''),
    ['Item "', { name: 'a' }, '": reversed_file "', { name: '' }, '" doesn\'t exist.'],
  ],
  ['a repeated byte', issueMessages.repeatedReceive('a', 7), ['Item "', { name: 'a' }, '": duplicate serial_trigger receive byte 7.']],
  ['a message without names', issueMessages.startNotSet(), [issueMessages.startNotSet()]],
  ['a disk failure', 'Permission denied (os error 13)', ['Permission denied (os error 13)']],
])('finds the names in %s', (_case, message, parts) => {
  expect(issueMessageText(message)).toEqual(parts);
});
