// The simulated player: a pure state machine on a virtual clock. It owns no
// timer; whoever drives it decides how fast virtual time passes. Each call
// jumps straight from one event to the next, so an hour costs as much as the
// events in it, and the events come out the same however the time is sliced.
import { isBlankPlayStart, issueMessages } from '../editor/liveCheck';
import { imageTimeout, isReversePaired, isVideo, playsAsImage } from '../playlist/itemRules';
import { makeResolver } from '../playlist/references';
import type { Int, Item, PlaylistFile } from '../playlist/types';
import { DEFAULT_VIDEO_MS, MIN_ITEM_MS } from './assumptions';

/** Lengths of videos in milliseconds, by the item's `file` text. */
export type VideoLengths = ReadonlyMap<string, number>;

interface TimedSend {
  /** Milliseconds into the item. */
  readonly at: number;
  readonly byte: number;
}

interface Jump {
  readonly receive: number;
  /** List index of the target, or -1 when `jump_to` names no item. */
  readonly target: number;
}

/** One item reduced to what playing it needs, references already resolved. */
interface PlannedItem {
  readonly lengthMs: number;
  /** List index of the item that follows, or -1: the item plays again. */
  readonly next: number;
  /** The `next` text when it names no item, which the log reports each time it is met. */
  readonly missingNext: string | null;
  readonly onStart: number | undefined;
  readonly onEnd: number | undefined;
  /** Sorted by time, ties in list order; empty where time triggers do not apply. */
  readonly timed: readonly TimedSend[];
  /** In list order, one per serial trigger. */
  readonly jumps: readonly Jump[];
}

export interface Program {
  /** The document's items as they were when the simulation started. */
  readonly items: readonly Item[];
  readonly plan: readonly PlannedItem[];
}

export interface SimState {
  readonly program: Program;
  /** Virtual milliseconds since the simulation started. */
  readonly now: number;
  /** List index of the playing item. */
  readonly current: number;
  /** Virtual time at which the playing item started. */
  readonly enteredAt: number;
  /** How many of the playing item's time triggers have already sent. */
  readonly timedSent: number;
}

/** How an item came to start. */
export type StartCause = 'play_start' | 'next' | 'loop' | 'jump';

export type SimEvent =
  | { readonly kind: 'started'; readonly at: number; readonly item: number; readonly cause: StartCause }
  | {
      readonly kind: 'sent';
      readonly at: number;
      readonly item: number;
      readonly byte: number;
      readonly cause: 'on_start_send' | 'on_end_send' | 'time_trigger';
    }
  | { readonly kind: 'received'; readonly at: number; readonly item: number; readonly byte: number }
  | {
      readonly kind: 'ignored';
      readonly at: number;
      readonly item: number;
      readonly byte: number;
      /** `no_target`: triggers take the byte but none names an item. */
      readonly reason: 'no_trigger' | 'no_target';
    }
  | {
      readonly kind: 'jumped';
      readonly at: number;
      readonly item: number;
      readonly to: number;
      /** Index of the serial trigger taken, in the item's list. */
      readonly trigger: number;
    }
  | { readonly kind: 'ended'; readonly at: number; readonly item: number; readonly by: 'time' | 'jump' }
  /** The ended item's `next` names no item, so the item plays again. */
  | { readonly kind: 'unresolved'; readonly at: number; readonly item: number; readonly next: string };

export interface Step {
  readonly state: SimState;
  readonly events: readonly SimEvent[];
}

export type StartResult = ({ readonly ok: true } & Step) | { readonly ok: false; readonly reason: string };

function lengthOf(item: Item, videoLengths: VideoLengths): number {
  const ms = playsAsImage(item) ? Number(imageTimeout(item)) * 1000 : (videoLengths.get(item.file) ?? DEFAULT_VIDEO_MS);
  // Whole milliseconds keep every event time an exact sum.
  return Math.max(MIN_ITEM_MS, Math.round(ms));
}

function optionalByte(value: Int | undefined): number | undefined {
  return value === undefined ? undefined : Number(value);
}

function timedSends(item: Item): TimedSend[] {
  if (!isVideo(item) || isReversePaired(item)) return [];
  // Array sort is stable: triggers at the same moment keep their list order.
  return item.time_triggers
    .map((trigger) => ({ at: Math.max(0, Number(trigger.elapsed_ms)), byte: Number(trigger.send) }))
    .sort((a, b) => a.at - b.at);
}

export function planProgram(doc: PlaylistFile, videoLengths: VideoLengths): Program {
  const resolve = makeResolver(doc.playlist);
  const plan = doc.playlist.map((item): PlannedItem => {
    // An empty next counts as none, as in the editor.
    const next = item.next ? resolve(item.next) : -1;
    return {
      lengthMs: lengthOf(item, videoLengths),
      next,
      missingNext: item.next && next < 0 ? item.next : null,
      onStart: optionalByte(item.on_start_send),
      onEnd: optionalByte(item.on_end_send),
      timed: timedSends(item),
      jumps: item.serial_triggers.map((trigger) => ({
        receive: Number(trigger.receive),
        target: resolve(trigger.jump_to),
      })),
    };
  });
  return { items: doc.playlist, plan };
}

/** The state under change inside one call; callers only ever see frozen copies. */
interface Cursor {
  now: number;
  current: number;
  enteredAt: number;
  timedSent: number;
}

function enter(program: Program, cursor: Cursor, item: number, cause: StartCause, events: SimEvent[]): void {
  cursor.current = item;
  cursor.enteredAt = cursor.now;
  cursor.timedSent = 0;
  events.push({ kind: 'started', at: cursor.now, item, cause });
  const onStart = program.plan[item]!.onStart;
  if (onStart !== undefined) events.push({ kind: 'sent', at: cursor.now, item, byte: onStart, cause: 'on_start_send' });
}

function leave(program: Program, cursor: Cursor, by: 'time' | 'jump', events: SimEvent[]): void {
  const item = cursor.current;
  events.push({ kind: 'ended', at: cursor.now, item, by });
  const onEnd = program.plan[item]!.onEnd;
  if (onEnd !== undefined) events.push({ kind: 'sent', at: cursor.now, item, byte: onEnd, cause: 'on_end_send' });
}

/** Plays every event due up to and including `until`, then rests the clock there. */
function runUntil(program: Program, cursor: Cursor, until: number, events: SimEvent[]): void {
  for (;;) {
    const planned = program.plan[cursor.current]!;
    const endAt = cursor.enteredAt + planned.lengthMs;
    const timed = planned.timed[cursor.timedSent];
    const timedAt = timed ? cursor.enteredAt + timed.at : Infinity;
    // A trigger at exactly the end still sends before the item ends.
    if (timed && timedAt <= endAt && timedAt <= until) {
      cursor.now = timedAt;
      cursor.timedSent += 1;
      events.push({ kind: 'sent', at: timedAt, item: cursor.current, byte: timed.byte, cause: 'time_trigger' });
    } else if (endAt <= until) {
      cursor.now = endAt;
      leave(program, cursor, 'time', events);
      const follows = planned.next >= 0;
      if (planned.missingNext !== null) events.push({ kind: 'unresolved', at: endAt, item: cursor.current, next: planned.missingNext });
      enter(program, cursor, follows ? planned.next : cursor.current, follows ? 'next' : 'loop', events);
    } else {
      break;
    }
  }
  cursor.now = Math.max(cursor.now, until);
}

function cursorOf(state: SimState): Cursor {
  return { now: state.now, current: state.current, enteredAt: state.enteredAt, timedSent: state.timedSent };
}

function stateOf(program: Program, cursor: Cursor): SimState {
  return { program, ...cursor };
}

/**
 * Starts playing `doc` from the item its play_start names; time triggers at
 * 0 ms have already sent in the returned events.
 */
export function start(doc: PlaylistFile, videoLengths: VideoLengths): StartResult {
  const program = planProgram(doc, videoLengths);
  const first = makeResolver(doc.playlist)(doc.play_start);
  if (first < 0) {
    const reason = isBlankPlayStart(doc.play_start)
      ? issueMessages.startNotSet()
      : issueMessages.startUnresolved(doc.play_start);
    return { ok: false, reason };
  }
  const cursor: Cursor = { now: 0, current: first, enteredAt: 0, timedSent: 0 };
  const events: SimEvent[] = [];
  enter(program, cursor, first, 'play_start', events);
  runUntil(program, cursor, 0, events);
  return { ok: true, state: stateOf(program, cursor), events };
}

/** Lets `ms` virtual milliseconds pass (0 or more). */
export function advance(state: SimState, ms: number): Step {
  if (!(ms > 0)) return { state, events: [] };
  const cursor = cursorOf(state);
  const events: SimEvent[] = [];
  runUntil(state.program, cursor, state.now + ms, events);
  return { state: stateOf(state.program, cursor), events };
}

/** The player receives one byte (0 to 255) at the current moment. */
export function receive(state: SimState, byte: number): Step {
  const { program } = state;
  const cursor = cursorOf(state);
  const from = cursor.current;
  const events: SimEvent[] = [{ kind: 'received', at: cursor.now, item: from, byte }];
  const jumps = program.plan[from]!.jumps;
  const taken = jumps.findIndex((jump) => jump.receive === byte && jump.target >= 0);
  if (taken < 0) {
    const reason = jumps.some((jump) => jump.receive === byte) ? 'no_target' : 'no_trigger';
    events.push({ kind: 'ignored', at: cursor.now, item: from, byte, reason });
    return { state, events };
  }
  const to = jumps[taken]!.target;
  leave(program, cursor, 'jump', events);
  events.push({ kind: 'jumped', at: cursor.now, item: from, to, trigger: taken });
  enter(program, cursor, to, 'jump', events);
  runUntil(program, cursor, cursor.now, events);
  return { state: stateOf(program, cursor), events };
}

/** Milliseconds the playing item has played. */
export function itemClock(state: SimState): number {
  return state.now - state.enteredAt;
}

/** How long the playing item plays in all, in milliseconds. */
export function itemLength(state: SimState): number {
  return state.program.plan[state.current]!.lengthMs;
}

/** The bytes the playing item has serial triggers for, each once, in list order. */
export function listenedBytes(state: SimState): number[] {
  const bytes = state.program.plan[state.current]!.jumps.map((jump) => jump.receive);
  return [...new Set(bytes)].filter((byte) => Number.isInteger(byte) && byte >= 0 && byte <= 255);
}
