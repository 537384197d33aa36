// One simulator session as the panel shows it: the engine's state plus play and
// pause, speed, the log, and what the canvas marks. Pure: the caller passes the
// real time (ms) of every call, so a test runs any stretch of time at once.
import type { NamedText } from '../names/nameText';
import type { PlaylistFile } from '../playlist/types';
import type { SimEvent, SimState, VideoLengths } from './engine';
import { advance, receive, start } from './engine';
import { logLine } from './eventLog';

export const SPEEDS = [1, 2, 10] as const;
export type Speed = (typeof SPEEDS)[number];

/** Lines the log keeps; older ones are dropped so a long run cannot fill the memory. */
export const LOG_LIMIT = 2000;

/**
 * The most real time one tick counts. A window that slept or a stalled timer then
 * slows the simulation down instead of letting it leap ahead unseen.
 */
export const MAX_TICK_MS = 1000;

/** The arrow a run last followed, in list places of the run's document. */
export interface TakenEdge {
  readonly kind: 'next' | 'serial';
  readonly source: number;
  readonly target: number;
  /** The serial trigger's index in its item's list; null for `next`. */
  readonly trigger: number | null;
  /** Counts up with every edge taken, across restarts too, so taking an edge again is a new value. */
  readonly seq: number;
}

export interface Run {
  readonly sim: SimState;
  /** The document the run plays; compared by identity to notice edits. */
  readonly source: PlaylistFile;
  /** The editor's item keys at the start, index for index with the source's items. */
  readonly keys: readonly string[];
}

export interface Session {
  readonly run: Run | null;
  /** Why the last start failed; null after a successful one. */
  readonly failure: string | null;
  readonly playing: boolean;
  readonly speed: Speed;
  /** The document changed since the run started: paused until restarted. */
  readonly stale: boolean;
  /** Real time of the last tick while playing. */
  readonly lastTickAt: number | null;
  /** Newest last, at most LOG_LIMIT lines. */
  readonly log: readonly NamedText[];
  /** Lines dropped from the top of the log. */
  readonly dropped: number;
  readonly taken: TakenEdge | null;
  /** Edges taken in this session's life, restarts included. */
  readonly edgesTaken: number;
}

export const initialSession: Session = {
  run: null,
  failure: null,
  playing: false,
  speed: 1,
  stale: false,
  lastTickAt: null,
  log: [],
  dropped: 0,
  taken: null,
  edgesTaken: 0,
};

function withEvents(session: Session, run: Run, events: readonly SimEvent[]): Session {
  if (events.length === 0) return { ...session, run };
  const items = run.source.playlist;
  let log = [...session.log, ...events.map((event) => logLine(event, items))];
  let dropped = session.dropped;
  if (log.length > LOG_LIMIT) {
    dropped += log.length - LOG_LIMIT;
    log = log.slice(log.length - LOG_LIMIT);
  }
  let taken = session.taken;
  let seq = session.edgesTaken;
  let ended: number | null = null;
  for (const event of events) {
    if (event.kind === 'ended') ended = event.item;
    else if (event.kind === 'jumped') {
      taken = { kind: 'serial', source: event.item, target: event.to, trigger: event.trigger, seq: ++seq };
    } else if (event.kind === 'started' && event.cause === 'next' && ended !== null) {
      taken = { kind: 'next', source: ended, target: event.item, trigger: null, seq: ++seq };
    }
  }
  return { ...session, run, log, dropped, taken, edgesTaken: seq };
}

/**
 * Starts afresh from `doc` (a restart too), keeping the speed. A playlist that cannot
 * start leaves the session stopped with the reason.
 */
export function startSession(
  session: Session,
  doc: PlaylistFile,
  keys: readonly string[],
  lengths: VideoLengths,
  now: number,
): Session {
  const fresh: Session = { ...initialSession, speed: session.speed, edgesTaken: session.edgesTaken };
  const started = start(doc, lengths);
  if (!started.ok) return { ...fresh, failure: started.reason };
  const run: Run = { sim: started.state, source: doc, keys };
  return withEvents({ ...fresh, playing: true, lastTickAt: now }, run, started.events);
}

/** Lets the real time since the last tick pass at the session's speed. */
export function tick(session: Session, now: number): Session {
  const { run, lastTickAt } = session;
  if (!session.playing || run === null || lastTickAt === null) return session;
  const real = Math.min(MAX_TICK_MS, Math.max(0, now - lastTickAt));
  const step = advance(run.sim, real * session.speed);
  return withEvents({ ...session, lastTickAt: now }, { ...run, sim: step.state }, step.events);
}

export function canPlay(session: Session): boolean {
  return session.run !== null && !session.stale;
}

export function play(session: Session, now: number): Session {
  if (session.playing || !canPlay(session)) return session;
  return { ...session, playing: true, lastTickAt: now };
}

export function pause(session: Session, now: number): Session {
  if (!session.playing) return session;
  return { ...tick(session, now), playing: false, lastTickAt: null };
}

export function setSpeed(session: Session, speed: Speed, now: number): Session {
  // Time so far ran at the old speed.
  return { ...tick(session, now), speed };
}

/** The player receives a byte now; also while paused, never on a stale run. */
export function send(session: Session, byte: number, now: number): Session {
  const caught = tick(session, now);
  if (caught.run === null || caught.stale) return caught;
  const step = receive(caught.run.sim, byte);
  return withEvents(caught, { ...caught.run, sim: step.state }, step.events);
}

/** The editor's document is now `doc`: an edit pauses the run until it restarts. */
export function documentChanged(session: Session, doc: PlaylistFile, now: number): Session {
  if (session.run === null || session.stale || doc === session.run.source) return session;
  return { ...pause(session, now), stale: true };
}
