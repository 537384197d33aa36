import { describe, expect, it } from 'vitest';
import { image, jumps, playlist, video } from '../playlist/testing';
import { advance, receive, start } from './engine';
import { plainText } from '../names/nameText';
import { formatClock, logLine } from './eventLog';

describe('formatClock', () => {
  it.each([
    [0, '00:00.000'],
    [1500, '00:01.500'],
    [61_001, '01:01.001'],
    [999.9, '00:00.999'],
    [6_000_000, '100:00.000'],
  ])('%d ms reads %s', (ms, text) => {
    expect(formatClock(ms)).toBe(text);
  });
});

it('writes one line per event with its time', () => {
  const doc = playlist('intro', [
    video('intro', {
      on_start_send: 1,
      on_end_send: 2,
      serial_triggers: jumps([3, 'gone'], [7, 'logo']),
      time_triggers: [{ elapsed_ms: 250, send: 4 }],
    }),
    image('logo', { timeout: 1, next: 'intro' }),
  ]);
  const first = start(doc, new Map([['videos/intro', 10_000]]));
  if (!first.ok) throw new Error(first.reason);
  const later = advance(first.state, 1250);
  const events = [...first.events, ...later.events, ...receive(later.state, 9).events, ...receive(later.state, 3).events];
  const jump = receive(later.state, 7);
  events.push(...jump.events, ...advance(jump.state, 1000).events);

  expect(events.map((event) => plainText(logLine(event, doc.playlist)))).toEqual([
    '00:00.000  started "intro" (play_start)',
    '00:00.000  sent 1 (on_start_send of "intro")',
    '00:00.250  sent 4 (time trigger of "intro")',
    '00:01.250  received 9',
    '00:01.250  ignored 9: no serial trigger of "intro" receives it',
    '00:01.250  received 3',
    '00:01.250  ignored 3: the serial triggers of "intro" for it name no item',
    '00:01.250  received 7',
    '00:01.250  stopped "intro"',
    '00:01.250  sent 2 (on_end_send of "intro")',
    '00:01.250  jumped from "intro" to "logo" (serial trigger 2)',
    '00:01.250  started "logo"',
    '00:02.250  ended "logo"',
    '00:02.250  started "intro" (next)',
    '00:02.250  sent 1 (on_start_send of "intro")',
  ]);
});

it('says which next names no item when the item ends', () => {
  const doc = playlist('a', [image('a', { timeout: 1, next: 'R01-99' })]);
  const first = start(doc, new Map());
  if (!first.ok) throw new Error(first.reason);
  const lines = advance(first.state, 1000).events.map((event) => plainText(logLine(event, doc.playlist)));
  expect(lines).toEqual(['00:01.000  ended "a"', '00:01.000  next "R01-99" names no item', '00:01.000  started "a" again (no next)']);
});
