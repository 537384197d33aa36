// The event log as the author reads and copies it: one line per event, its
// virtual time first.
import type { NamedText } from '../names/nameText';
import type { Item } from '../playlist/types';
import type { SimEvent, StartCause } from './engine';

function pad(value: number, width: number): string {
  return String(value).padStart(width, '0');
}

/** Virtual milliseconds as mm:ss.mmm; the minutes grow past 99 rather than wrap. */
export function formatClock(ms: number): string {
  const whole = Math.max(0, Math.floor(ms));
  const minutes = Math.floor(whole / 60_000);
  const seconds = Math.floor(whole / 1000) % 60;
  return `${pad(minutes, 2)}:${pad(seconds, 2)}.${pad(whole % 1000, 3)}`;
}

const STARTED_BECAUSE: Record<StartCause, string> = {
  play_start: ' (play_start)',
  next: ' (next)',
  loop: ' again (no next)',
  jump: '',
};

export function describeEvent(event: SimEvent, items: readonly Item[]): NamedText {
  const name = (index: number): NamedText => ['"', { name: items[index]?.id ?? '' }, '"'];
  const item = name(event.item);
  switch (event.kind) {
    case 'started':
      return ['started ', ...item, STARTED_BECAUSE[event.cause]];
    case 'sent': {
      const why = event.cause === 'time_trigger' ? 'time trigger' : event.cause;
      return [`sent ${event.byte} (${why} of `, ...item, ')'];
    }
    case 'received':
      return [`received ${event.byte}`];
    case 'ignored':
      return event.reason === 'no_trigger'
        ? [`ignored ${event.byte}: no serial trigger of `, ...item, ' receives it']
        : [`ignored ${event.byte}: the serial triggers of `, ...item, ' for it name no item'];
    case 'jumped':
      return ['jumped from ', ...item, ' to ', ...name(event.to), ` (serial trigger ${event.trigger + 1})`];
    case 'ended':
      return [event.by === 'time' ? 'ended ' : 'stopped ', ...item];
    case 'unresolved':
      return ['next "', { name: event.next }, '" names no item'];
  }
}

/** One line of the log: its virtual time, then the event, the ids it names kept apart for drawing. */
export function logLine(event: SimEvent, items: readonly Item[]): NamedText {
  return [`${formatClock(event.at)}  `, ...describeEvent(event, items)];
}
