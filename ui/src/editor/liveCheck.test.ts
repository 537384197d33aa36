import { describe, expect, it } from 'vitest';
import { image, jumps, playlist, video } from '../playlist/testing';
import type { Item } from '../playlist/types';
import { isBlankPlayStart, knownMediaPaths, liveCheck } from './liveCheck';

const scan = {
  videos: [{ name: 'intro.mp4', relative_path: 'videos/intro.mp4' }, { name: 'a', relative_path: 'videos/a' }, { name: 'b', relative_path: 'videos/b' }],
  images: [{ name: 'logo.png', relative_path: 'images/logo.png' }],
};
const known = knownMediaPaths(scan);
const check = (playStart: string, items: Item[]) => liveCheck(playlist(playStart, items), known);
const messages = (playStart: string, items: Item[]) => check(playStart, items).map((issue) => issue.message);

describe('live check', () => {
  it('passes a sound playlist', () => {
    expect(check('a', [video('a', { next: 'b' }), video('b', { reversed_file: 'videos/intro.mp4' })])).toEqual([]);
  });

  it.each([
    ['empty play_start', '', 'play_start is not set — mark one item as the start item.'],
    ['set play_start', 'x', 'play_start "x" doesn\'t match any item.'],
  ])('an empty playlist with %s yields exactly one issue, without an item', (_, start, message) => {
    expect(check(start, [])).toEqual([{ severity: 'blocking', message }]);
  });

  it.each([
    ['blanks', '  \t ', 'not set'],
    ['line breaks and no-break spaces', '\r\n\u00a0\u2028\u3000', 'not set'],
    ['a byte-order mark (blank here, unlike the save check)', '\ufeff', 'not set'],
    ['U+0085 (not blank here, unlike the save check)', '\u0085', 'unresolved'],
    ['U+180E, no longer white space', '\u180e', 'unresolved'],
    ['a zero-width space, never white space', '\u200b', 'unresolved'],
  ])('a play_start of %s is %s', (_, start, verdict) => {
    expect(isBlankPlayStart(start)).toBe(verdict === 'not set');
    const [issue] = check(start, [video('a')]);
    expect(issue?.message).toBe(
      verdict === 'not set'
        ? 'play_start is not set — mark one item as the start item.'
        : `play_start "${start}" doesn't match any item.`,
    );
  });

  it('resolves play_start untrimmed and quotes it as it is', () => {
    expect(messages(' intro.mp4', [video('intro.mp4')])).toEqual(['play_start " intro.mp4" doesn\'t match any item.']);
  });

  it('accepts a play_start that names an item by its file base name', () => {
    expect(check('intro.mp4', [video('other', { file: 'videos/intro.mp4' })])).toEqual([]);
  });

  it('gives one duplicate-id issue per id, in the order each is first seen again', () => {
    const items = [video('a'), video('b'), video('b'), video('a'), video('a'), video('b')];
    expect(check('a', items)).toEqual([
      { severity: 'blocking', message: 'Duplicate id "b" is used by more than one item.', itemId: 'b' },
      { severity: 'blocking', message: 'Duplicate id "a" is used by more than one item.', itemId: 'a' },
    ]);
  });

  it('matches files as exact scan paths, not on disk', () => {
    const items = [
      video('a'),
      video('abs', { file: '/play/videos/a' }),
      video('back', { file: 'videos\\a' }),
      video('case', { file: 'Videos/a' }),
      image('logo.png'),
    ];
    expect(messages('a', items)).toEqual([
      'Item "abs": file "/play/videos/a" doesn\'t exist.',
      'Item "back": file "videos\\a" doesn\'t exist.',
      'Item "case": file "Videos/a" doesn\'t exist.',
    ]);
  });

  it.each([
    ['missing', 'videos/gone.mp4', ['Item "a": reversed_file "videos/gone.mp4" doesn\'t exist.']],
    ['empty (not tested here)', '', []],
    ['an image path from the scan', 'images/logo.png', []],
  ])('a reversed_file that is %s', (_, reversed, expected) => {
    expect(messages('a', [video('a', { reversed_file: reversed })])).toEqual(expected);
  });

  it('treats a file whose name had to be repaired as missing, as the save check does', () => {
    const repaired = { name: 'x\ufffd', relative_path: 'videos/x\ufffd', name_not_utf8: true };
    const withRepaired = knownMediaPaths({ videos: [...scan.videos, repaired], images: [] });
    expect(liveCheck(playlist('x', [video('x', { file: 'videos/x\ufffd' })]), withRepaired).map((issue) => issue.message)).toEqual([
      'Item "x": file "videos/x\ufffd" doesn\'t exist.',
    ]);
  });

  it('reports file before reversed_file for the same item', () => {
    expect(check('x', [video('x', { file: 'videos/gone', reversed_file: 'videos/gone-r' })])).toEqual([
      { severity: 'blocking', message: 'Item "x": file "videos/gone" doesn\'t exist.', itemId: 'x' },
      { severity: 'blocking', message: 'Item "x": reversed_file "videos/gone-r" doesn\'t exist.', itemId: 'x' },
    ]);
  });

  it('warns once per repeated receive byte, in order of first occurrence', () => {
    const a = video('a', { serial_triggers: jumps([7, 'a'], [5, 'a'], [7, 'b'], [9, ''], [5, 'a'], [7, 'a']) });
    expect(check('a', [a])).toEqual([
      { severity: 'warning', message: 'Item "a": duplicate serial_trigger receive byte 7.', itemId: 'a' },
      { severity: 'warning', message: 'Item "a": duplicate serial_trigger receive byte 5.', itemId: 'a' },
    ]);
  });

  it('does not count receive bytes across items', () => {
    expect(check('a', [video('a', { serial_triggers: jumps([1, 'b']) }), video('b', { serial_triggers: jumps([1, 'a']) })])).toEqual([]);
  });

  it('checks nothing else: type, number ranges, unresolved next and jump_to, folder of the type', () => {
    const odd = video('a', {
      type: 'audio',
      file: 'images/logo.png',
      volume: 300,
      timeout: -1,
      next: 'nowhere',
      serial_triggers: jumps([999, ''], [1, 'nowhere']),
      time_triggers: [{ elapsed_ms: -5, send: 1000 }],
    });
    expect(check('a', [odd])).toEqual([]);
  });

  it('orders issues: duplicates, start, then per item file, reversed file, receive bytes', () => {
    const items = [
      video('a', { file: 'videos/gone', serial_triggers: jumps([3, ''], [3, '']) }),
      video('b', { reversed_file: 'videos/gone-r' }),
      video('a'),
    ];
    expect(messages('', items)).toEqual([
      'Duplicate id "a" is used by more than one item.',
      'play_start is not set — mark one item as the start item.',
      'Item "a": file "videos/gone" doesn\'t exist.',
      'Item "a": duplicate serial_trigger receive byte 3.',
      'Item "b": reversed_file "videos/gone-r" doesn\'t exist.',
    ]);
  });
});
