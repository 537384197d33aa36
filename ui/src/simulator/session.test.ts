import { describe, expect, it } from 'vitest';
import { plainText } from '../names/nameText';
import { image, jumps, playlist, video } from '../playlist/testing';
import type { PlaylistFile } from '../playlist/types';
import { itemClock } from './engine';
import type { Session } from './session';

const lines = (session: Session) => session.log.map(plainText);
import {
  LOG_LIMIT,
  MAX_TICK_MS,
  documentChanged,
  initialSession,
  pause,
  play,
  send,
  setSpeed,
  startSession,
  tick,
} from './session';

const doc = playlist('a', [
  image('a', { timeout: 1, next: 'b', serial_triggers: jumps([7, 'c']) }),
  image('b', { timeout: 1, next: 'a' }),
  image('c', { timeout: 60 }),
]);
const keys = ['k-a', 'k-b', 'k-c'];

function begin(at = 0, from: Session = initialSession, source: PlaylistFile = doc): Session {
  return startSession(from, source, keys, new Map(), at);
}

function virtualNow(session: Session): number {
  return session.run!.sim.now;
}

describe('the clock', () => {
  it('runs virtual time at the chosen speed from the real time of each tick', () => {
    let session = setSpeed(begin(1000), 10, 1000);
    session = tick(session, 1050);
    expect(virtualNow(session)).toBe(500);
    session = setSpeed(session, 2, 1100);
    session = tick(session, 1200);
    expect(virtualNow(session)).toBe(1000 + 200);
    expect(lines(session).at(-1)).toBe('00:01.000  started "b" (next)');
  });

  it('does not count paused time, and counts at most a second of real time per tick', () => {
    let session = pause(tick(begin(0), 300), 400);
    expect(virtualNow(session)).toBe(400);
    session = tick(play(session, 10_000), 10_200);
    expect(virtualNow(session)).toBe(600);
    session = tick(session, 60_000);
    expect(virtualNow(session)).toBe(600 + MAX_TICK_MS);
  });

  it('keeps the speed across a restart', () => {
    const restarted = begin(5, setSpeed(begin(0), 10, 0));
    expect(restarted.speed).toBe(10);
    expect(virtualNow(restarted)).toBe(0);
  });
});

describe('sending a byte', () => {
  it('arrives at the virtual moment it is sent and marks the serial edge taken', () => {
    const session = send(setSpeed(begin(0), 2, 0), 7, 250);
    expect(lines(session).slice(1)).toEqual([
      '00:00.500  received 7',
      '00:00.500  stopped "a"',
      '00:00.500  jumped from "a" to "c" (serial trigger 1)',
      '00:00.500  started "c"',
    ]);
    expect(session.taken).toMatchObject({ kind: 'serial', source: 0, target: 2, trigger: 0 });
    expect(itemClock(session.run!.sim)).toBe(0);
  });

  it('works while paused without moving the clock', () => {
    const session = send(pause(begin(0), 100), 9, 5000);
    expect(virtualNow(session)).toBe(100);
    expect(lines(session).slice(-2)).toEqual(['00:00.100  received 9', '00:00.100  ignored 9: no serial trigger of "a" receives it']);
  });
});

it('marks a next edge each time it is taken, as a new value each time', () => {
  const once = tick(begin(0), 1000);
  const twice = tick(tick(once, 2000), 3000);
  expect(once.taken).toMatchObject({ kind: 'next', source: 0, target: 1, trigger: null });
  expect(twice.taken).toMatchObject({ kind: 'next', source: 0, target: 1 });
  expect(twice.taken!.seq).toBeGreaterThan(once.taken!.seq);
});

describe('editing while simulating', () => {
  it('pauses on a changed document until restarted, and refuses play and bytes meanwhile', () => {
    const edited: PlaylistFile = { ...doc, play_start: 'b' };
    let session = documentChanged(begin(0), edited, 300);
    expect(session).toMatchObject({ stale: true, playing: false });
    const frozen = virtualNow(session);
    session = send(tick(play(session, 400), 900), 7, 950);
    expect(virtualNow(session)).toBe(frozen);
    expect(lines(session).at(-1)).not.toContain('received');
    session = begin(1000, session, edited);
    expect(session).toMatchObject({ stale: false, playing: true });
    expect(lines(session)).toEqual(['00:00.000  started "b" (play_start)']);
  });

  it('ignores the same document handed back', () => {
    const session = begin(0);
    expect(documentChanged(session, doc, 10)).toBe(session);
  });
});

it('says why a playlist cannot start', () => {
  const session = begin(0, initialSession, playlist('', [video('v')]));
  expect(session).toMatchObject({ run: null, playing: false, failure: 'play_start is not set — mark one item as the start item.' });
});

it('keeps only the newest log lines and counts the rest', () => {
  // 1 ms items: every tick of 1 s adds thousands of lines.
  const busy = playlist('a', [image('a', { timeout: 0 })]);
  let session = setSpeed(begin(0, initialSession, busy), 10, 0);
  session = tick(session, 1000);
  expect(lines(session)).toHaveLength(LOG_LIMIT);
  expect(session.dropped).toBe(1 + 2 * 10_000 - LOG_LIMIT);
  expect(lines(session).at(-1)).toBe('00:10.000  started "a" again (no next)');
});
