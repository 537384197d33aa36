import { describe, expect, it } from 'vitest';
import { image, jumps, playlist, video } from '../playlist/testing';
import type { Item, PlaylistFile } from '../playlist/types';
import { advance, itemClock, listenedBytes, receive, start } from './engine';
import type { SimEvent, SimState, VideoLengths } from './engine';

/** Events as short lines: time, what, which item (by id), and the byte or target. */
function trace(events: readonly SimEvent[], items: readonly Item[]): string[] {
  const id = (index: number) => items[index]!.id;
  return events.map((event) => {
    const head = `${event.at} ${event.kind} ${id(event.item)}`;
    switch (event.kind) {
      case 'started':
        return `${head} (${event.cause})`;
      case 'sent':
        return `${head} ${event.byte} (${event.cause})`;
      case 'received':
        return `${head} ${event.byte}`;
      case 'ignored':
        return `${head} ${event.byte} (${event.reason})`;
      case 'jumped':
        return `${head} -> ${id(event.to)} (trigger ${event.trigger})`;
      case 'ended':
        return `${head} (${event.by})`;
      case 'unresolved':
        return `${head} next ${event.next}`;
    }
  });
}

function started(doc: PlaylistFile, lengths: VideoLengths = new Map()) {
  const result = start(doc, lengths);
  if (!result.ok) throw new Error(result.reason);
  return result;
}

/** Starts `doc` and lets `ms` pass; the trace of everything that happened. */
function play(doc: PlaylistFile, ms: number, lengths: VideoLengths = new Map()): string[] {
  const first = started(doc, lengths);
  return trace([...first.events, ...advance(first.state, ms).events], doc.playlist);
}

describe('playing through without input', () => {
  const cases: [string, PlaylistFile, number, VideoLengths, string[]][] = [
    [
      'images follow their next after their timeout, the absent timeout counting 5 s',
      playlist('a', [image('a', { timeout: 2, next: 'b' }), image('b', { timeout: undefined, next: 'c' }), image('c', { timeout: 1 })]),
      7000,
      new Map(),
      ['0 started a (play_start)', '2000 ended a (time)', '2000 started b (next)', '7000 ended b (time)', '7000 started c (next)'],
    ],
    [
      'an item without next plays again, sending on_end_send then on_start_send',
      playlist('a', [image('a', { timeout: 1, on_start_send: 1, on_end_send: 2 })]),
      2000,
      new Map(),
      [
        '0 started a (play_start)', '0 sent a 1 (on_start_send)',
        '1000 ended a (time)', '1000 sent a 2 (on_end_send)', '1000 started a (loop)', '1000 sent a 1 (on_start_send)',
        '2000 ended a (time)', '2000 sent a 2 (on_end_send)', '2000 started a (loop)', '2000 sent a 1 (on_start_send)',
      ],
    ],
    [
      'a next that names no item loops the item, said each time it ends',
      playlist('a', [image('a', { timeout: 1, next: 'nowhere', on_end_send: 2 }), image('b', { timeout: 1, next: '' })]),
      2000,
      new Map(),
      [
        '0 started a (play_start)',
        '1000 ended a (time)', '1000 sent a 2 (on_end_send)', '1000 unresolved a next nowhere', '1000 started a (loop)',
        '2000 ended a (time)', '2000 sent a 2 (on_end_send)', '2000 unresolved a next nowhere', '2000 started a (loop)',
      ],
    ],
    [
      'an empty next loops the item without a word',
      playlist('b', [image('b', { timeout: 1, next: '' })]),
      1000,
      new Map(),
      ['0 started b (play_start)', '1000 ended b (time)', '1000 started b (loop)'],
    ],
    [
      'a video lasts its known length, an unknown one 10 s',
      playlist('v', [video('v', { next: 'w' }), video('w', { next: 'v' })]),
      13000,
      new Map([['videos/v', 3000]]),
      ['0 started v (play_start)', '3000 ended v (time)', '3000 started w (next)', '13000 ended w (time)', '13000 started v (next)'],
    ],
    [
      'time triggers send in time order, ties in list order, at 0 ms and at the very end, never past it',
      playlist('v', [
        video('v', {
          on_start_send: 9,
          time_triggers: [
            { elapsed_ms: 1000, send: 4 },
            { elapsed_ms: 400, send: 2 },
            { elapsed_ms: 1001, send: 5 },
            { elapsed_ms: 0, send: 1 },
            { elapsed_ms: 400, send: 3 },
          ],
        }),
      ]),
      1000,
      new Map([['videos/v', 1000]]),
      [
        '0 started v (play_start)', '0 sent v 9 (on_start_send)', '0 sent v 1 (time_trigger)',
        '400 sent v 2 (time_trigger)', '400 sent v 3 (time_trigger)',
        '1000 sent v 4 (time_trigger)', '1000 ended v (time)',
        '1000 started v (loop)', '1000 sent v 9 (on_start_send)', '1000 sent v 1 (time_trigger)',
      ],
    ],
    [
      'a reverse-paired video plays its file and ignores its time triggers; an image has none',
      playlist('v', [
        video('v', { reversed_file: 'videos/v-rev', next: 'i', time_triggers: [{ elapsed_ms: 10, send: 1 }] }),
        image('i', { timeout: 1, time_triggers: [{ elapsed_ms: 10, send: 2 }] }),
      ]),
      1500,
      new Map([['videos/v', 500], ['videos/v-rev', 9000]]),
      ['0 started v (play_start)', '500 ended v (time)', '500 started i (next)', '1500 ended i (time)', '1500 started i (loop)'],
    ],
    [
      'an item of any other type lasts its timeout (5 s when absent), not its file, and sends no time triggers',
      playlist('s', [
        { ...video('s', { timeout: 2, next: 'a', time_triggers: [{ elapsed_ms: 10, send: 1 }] }), type: 'slide' },
        { ...video('a'), type: 'audio' },
      ]),
      7000,
      new Map([['videos/s', 500], ['videos/a', 500]]),
      ['0 started s (play_start)', '2000 ended s (time)', '2000 started a (next)', '7000 ended a (time)', '7000 started a (loop)'],
    ],
    [
      'an empty reversed_file does not make a video reverse-paired',
      playlist('v', [video('v', { reversed_file: '', time_triggers: [{ elapsed_ms: 10, send: 1 }] })]),
      10,
      new Map([['videos/v', 500]]),
      ['0 started v (play_start)', '10 sent v 1 (time_trigger)'],
    ],
    [
      'play_start and next name items by the base name of their file',
      playlist('intro.mp4', [image('logo', { file: 'images/logo.png', timeout: 1 }), video('A', { file: 'videos/intro.mp4', next: 'logo.png' })]),
      2000,
      new Map([['videos/intro.mp4', 2000]]),
      ['0 started A (play_start)', '2000 ended A (time)', '2000 started logo (next)'],
    ],
    [
      'items of zero length still move the clock forward',
      playlist('a', [image('a', { timeout: 0, next: 'b' }), image('b', { timeout: -3, next: 'a' })]),
      2,
      new Map(),
      ['0 started a (play_start)', '1 ended a (time)', '1 started b (next)', '2 ended b (time)', '2 started a (next)'],
    ],
  ];

  it.each(cases)('%s', (_, doc, ms, lengths, expected) => {
    expect(play(doc, ms, lengths)).toEqual(expected);
  });
});

describe('receiving bytes', () => {
  const doc = playlist('a', [
    video('a', {
      on_end_send: 7,
      next: 'c',
      serial_triggers: jumps([5, 'nowhere'], [5, 'b'], [6, 'nowhere'], [5, 'c']),
      time_triggers: [{ elapsed_ms: 1500, send: 1 }],
    }),
    video('b', { on_start_send: 8, time_triggers: [{ elapsed_ms: 0, send: 2 }, { elapsed_ms: 300, send: 3 }] }),
    video('c'),
  ]);
  const lengths = new Map([['videos/a', 2000], ['videos/b', 1000]]);

  function at(ms: number): SimState {
    return advance(started(doc, lengths).state, ms).state;
  }

  it('jumps mid-item through the first trigger whose target resolves, sending on_end_send', () => {
    const state = at(1200);
    const step = receive(state, 5);
    expect(trace(step.events, doc.playlist)).toEqual([
      '1200 received a 5', '1200 ended a (jump)', '1200 sent a 7 (on_end_send)', '1200 jumped a -> b (trigger 1)',
      '1200 started b (jump)', '1200 sent b 8 (on_start_send)', '1200 sent b 2 (time_trigger)',
    ]);
    expect(itemClock(step.state)).toBe(0);
    // The new item keeps its own clock; the old one's pending trigger at 1500 never sends.
    expect(trace(advance(step.state, 400).events, doc.playlist)).toEqual(['1500 sent b 3 (time_trigger)']);
  });

  it.each([
    ['no trigger takes the byte', 9, 'no_trigger'],
    ['the only triggers for the byte name no item', 6, 'no_target'],
  ])('logs a byte as ignored when %s, and changes nothing', (_, byte, reason) => {
    const state = at(700);
    const step = receive(state, byte);
    expect(trace(step.events, doc.playlist)).toEqual([`700 received a ${byte}`, `700 ignored a ${byte} (${reason})`]);
    expect(step.state).toBe(state);
  });

  it('resolves jump_to by the base name of a file', () => {
    const named = playlist('a', [video('a', { serial_triggers: jumps([1, 'clip.mp4']) }), video('b', { file: 'videos/clip.mp4' })]);
    const step = receive(started(named).state, 1);
    expect(trace(step.events, named.playlist)).toContain('0 jumped a -> b (trigger 0)');
  });

  it('offers each byte the playing item listens to once', () => {
    expect(listenedBytes(at(0))).toEqual([5, 6]);
  });
});

describe('starting', () => {
  it.each([
    ['', 'play_start is not set — mark one item as the start item.'],
    [' \t', 'play_start is not set — mark one item as the start item.'],
    ['ghost', 'play_start "ghost" doesn\'t match any item.'],
  ])('play_start %j does not start and says why', (playStart, reason) => {
    expect(start(playlist(playStart, [image('a')]), new Map())).toEqual({ ok: false, reason });
  });
});

describe('a long run', () => {
  const n = 1000;
  // Every item sends on start and at 1 s, and item 0 also listens for a byte.
  const doc = playlist(
    'i0',
    Array.from({ length: n }, (_, i) =>
      video(`i${i}`, { next: `i${(i + 1) % n}`, on_start_send: i % 256, time_triggers: [{ elapsed_ms: 1000, send: 1 }] }),
    ),
  );
  const lengths = new Map(doc.playlist.map((item, i) => [item.file, 2000 + (i % 7)]));
  const hour = 3_600_000;

  it('plays a 1,000-item cycle for an hour in one step, by events rather than milliseconds', () => {
    const first = started(doc, lengths);
    const { state, events } = advance(first.state, hour);
    expect(state.now).toBe(hour);
    const starts = events.filter((event) => event.kind === 'started');
    // One full cycle lasts 1000 × 2 s plus the 0..6 ms extras: 2,002,997 ms.
    expect(starts[n - 1]).toMatchObject({ item: 0, at: 2_002_997, cause: 'next' });
    expect(events.at(-1)!.at).toBeLessThanOrEqual(hour);
    expect(state.current).toBe(starts.at(-1)!.item);
  });

  it('gives the same events however the hour is sliced', () => {
    const first = started(doc, lengths);
    const whole = advance(first.state, hour);
    let state = first.state;
    const sliced: SimEvent[] = [];
    // Uneven, fractional slices as a frame clock at some speed would give.
    for (let slice = 0; state.now < hour; slice += 1) {
      const step = advance(state, Math.min(hour - state.now, 16.7 * ((slice % 5) + 1) * 10));
      state = step.state;
      sliced.push(...step.events);
    }
    expect(sliced).toEqual(whole.events);
    expect(state.current).toBe(whole.state.current);
    expect(state.enteredAt).toBe(whole.state.enteredAt);
  });
});
