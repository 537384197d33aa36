import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { ReactNode } from 'react';

import { issueMessageText } from '../editor/issueNames';
import { ShownName, ShownText } from '../names/ShownName';
import { shownName, shownText } from '../names/nameText';
import { ASSUMPTIONS, DEFAULT_VIDEO_MS } from './assumptions';
import { itemClock, itemLength, listenedBytes } from './engine';
import { formatClock } from './eventLog';
import { readVideoFiles } from './lengths';
import { SPEEDS, canPlay } from './session';
import type { SimulatorActions } from './useSimulatorController';
import { useSimulatorController } from './useSimulatorController';
import { useSimulator } from './useSimulator';

export const STALE_NOTE = 'playlist changed — restart to simulate the new version';

/**
 * Takes the inspector's column while the simulator is open. The inspector stays
 * mounted underneath, only hidden, so closing the simulator gives it back exactly
 * as it was.
 */
export function SimulatorColumn({ children }: { children: ReactNode }) {
  const open = useSimulator((state) => state.open);
  return (
    <>
      {open && <SimulatorPanel />}
      <div className={open ? 'simulator-column__covered' : 'simulator-column__uncovered'}>{children}</div>
    </>
  );
}

function SimulatorPanel() {
  const actions = useSimulatorController();
  return (
    <section className="simulator-panel" aria-label="Playback simulator">
      <div className="simulator-panel__header">
        <span>Simulator</span>
        <button
          type="button"
          className="quiet-button simulator-panel__close"
          aria-label="Close the simulator"
          title="Close the simulator"
          onClick={actions.close}
        >
          ✕
        </button>
      </div>
      <div className="simulator-panel__body">
        <Controls actions={actions} />
        <NowPlaying />
        <ByteInput actions={actions} />
        <VideoLengths actions={actions} />
        <EventLog />
        <details className="simulator-panel__help">
          <summary>How the simulated player behaves</summary>
          <ul>
            {ASSUMPTIONS.map((rule) => (
              <li key={rule}>{rule}</li>
            ))}
          </ul>
        </details>
      </div>
    </section>
  );
}

function Controls({ actions }: { actions: SimulatorActions }) {
  const playing = useSimulator((state) => state.session.playing);
  const playable = useSimulator((state) => canPlay(state.session));
  const speed = useSimulator((state) => state.session.speed);
  return (
    <div className="simulator-panel__controls">
      <button
        type="button"
        className="simulator-panel__button simulator-panel__button--primary"
        disabled={!playable}
        onClick={playing ? actions.pause : actions.play}
      >
        {playing ? 'Pause' : 'Play'}
      </button>
      <button type="button" className="simulator-panel__button" onClick={actions.restart}>
        Restart
      </button>
      <div className="simulator-panel__speeds" role="group" aria-label="Speed">
        {SPEEDS.map((choice) => (
          <button
            key={choice}
            type="button"
            className={`simulator-panel__speed${choice === speed ? ' simulator-panel__speed--active' : ''}`}
            aria-pressed={choice === speed}
            onClick={() => actions.setSpeed(choice)}
          >
            {choice}×
          </button>
        ))}
      </div>
    </div>
  );
}

function NowPlaying() {
  const preparing = useSimulator((state) => state.preparing);
  const failure = useSimulator((state) => state.session.failure);
  const stale = useSimulator((state) => state.session.stale);
  // The texts drawn, not the run: the run changes every frame while it plays, the clock's
  // text only as often as it shows a new figure.
  const id = useSimulator(({ session: { run } }) => (run === null ? null : run.source.playlist[run.sim.current]!.id));
  const clock = useSimulator(({ session: { run } }) =>
    run === null ? '' : `${formatClock(itemClock(run.sim))} / ${formatClock(itemLength(run.sim))}`,
  );
  if (preparing) return <p className="simulator-panel__note">Reading video lengths…</p>;
  if (failure !== null) return <p className="simulator-panel__failure">
        Cannot start: <ShownText text={issueMessageText(failure)} />
      </p>;
  if (id === null) return null;
  return (
    <>
      {stale && <p className="simulator-panel__stale">{STALE_NOTE}</p>}
      <div className="simulator-panel__now" aria-label="Now playing">
        <span className="simulator-panel__item" title={shownName(id)}>
          <ShownName text={id} />
        </span>
        <span className="simulator-panel__clock">{clock}</span>
      </div>
    </>
  );
}

const NO_BYTES: readonly number[] = [];
const sameNumbers = (a: readonly number[], b: readonly number[]) => a.length === b.length && a.every((n, i) => n === b[i]);

function parseByte(text: string): number | null {
  if (!/^\s*\d{1,3}\s*$/.test(text)) return null;
  const value = Number(text);
  return value <= 255 ? value : null;
}

function ByteInput({ actions }: { actions: SimulatorActions }) {
  const [text, setText] = useState('');
  const running = useSimulator((state) => state.session.run !== null);
  const stale = useSimulator((state) => state.session.stale);
  const listened = useSimulator((state) => (state.session.run === null ? NO_BYTES : listenedBytes(state.session.run.sim)), sameNumbers);
  const usable = running && !stale;
  const byte = parseByte(text);
  return (
    <div className="simulator-panel__bytes">
      <form
        className="simulator-panel__send"
        onSubmit={(event) => {
          event.preventDefault();
          if (usable && byte !== null) actions.send(byte);
        }}
      >
        <label className="simulator-panel__label" htmlFor="simulator-byte">
          Byte
        </label>
        <input
          id="simulator-byte"
          className="text-field simulator-panel__byte"
          inputMode="numeric"
          placeholder="0–255"
          value={text}
          aria-invalid={text !== '' && byte === null}
          onChange={(event) => setText(event.target.value)}
        />
        <button type="submit" className="simulator-panel__button" disabled={!usable || byte === null}>
          Send
        </button>
      </form>
      {listened.length > 0 && (
        <div className="simulator-panel__quick" aria-label="Bytes this item listens to">
          {listened.map((value) => (
            <button
              key={value}
              type="button"
              className="simulator-panel__quick-byte"
              aria-label={`Send ${value}`}
              title={`Send ${value}`}
              disabled={!usable}
              onClick={() => actions.send(value)}
            >
              {value}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

function VideoLengths({ actions }: { actions: SimulatorActions }) {
  const source = useSimulator((state) => state.session.run?.source ?? null);
  const probed = useSimulator((state) => state.fileLengths);
  const typed = useSimulator((state) => state.typed);
  const files = useMemo(() => (source === null ? [] : readVideoFiles(source, probed)), [source, probed]);
  if (files.length === 0) return null;
  return (
    <div className="simulator-panel__lengths">
      <div className="simulator-panel__section">Video lengths</div>
      <div className="simulator-panel__length-list" role="group" aria-label="Video lengths">
        {files.map((file) => (
          <LengthField
            key={file}
            file={file}
            ms={typed.get(file) ?? probed.get(file) ?? DEFAULT_VIDEO_MS}
            unknown={!typed.has(file) && probed.get(file) === null}
            onChange={(ms) => actions.typeLength(file, ms)}
          />
        ))}
      </div>
      <p className="simulator-panel__note">Used from the next restart.</p>
    </div>
  );
}

interface LengthFieldProps {
  readonly file: string;
  readonly ms: number;
  /** Neither read from the file nor typed: `ms` is the default. */
  readonly unknown: boolean;
  readonly onChange: (ms: number) => void;
}

function LengthField({ file, ms, unknown, onChange }: LengthFieldProps) {
  const [text, setText] = useState(String(ms / 1000));
  const seconds = Number(text);
  const valid = text.trim() !== '' && Number.isFinite(seconds) && seconds > 0;
  return (
    <label className="simulator-panel__length">
      <span className="simulator-panel__file" title={shownName(file)}>
        <ShownName text={file} />
      </span>
      <input
        className="text-field simulator-panel__seconds"
        inputMode="decimal"
        value={text}
        aria-invalid={!valid}
        onChange={(event) => {
          setText(event.target.value);
          const next = Number(event.target.value);
          if (event.target.value.trim() !== '' && Number.isFinite(next) && next > 0) onChange(Math.round(next * 1000));
        }}
      />
      <span className="simulator-panel__unit">{unknown ? 's (unknown)' : 's'}</span>
    </label>
  );
}

function EventLog() {
  const log = useSimulator((state) => state.session.log);
  const dropped = useSimulator((state) => state.session.dropped);
  const view = useRef<HTMLDivElement>(null);
  const [copied, setCopied] = useState(false);

  // Follow the newest line unless the author has scrolled up to read.
  const following = useRef(true);
  useLayoutEffect(() => {
    const element = view.current;
    if (element && following.current) element.scrollTop = element.scrollHeight;
  }, [log]);

  const copy = async () => {
    // As the author reads it: a pasted line must not turn around where it lands.
    const lines = log.map(shownText);
    const all = (dropped > 0 ? [droppedNote(dropped), ...lines] : lines).join('\n');
    try {
      await navigator.clipboard.writeText(all);
    } catch {
      // Pages served from a custom scheme may have no clipboard API: copy the selection.
      const element = view.current;
      if (!element) return;
      const range = document.createRange();
      range.selectNodeContents(element);
      const selection = window.getSelection();
      selection?.removeAllRanges();
      selection?.addRange(range);
      document.execCommand('copy');
    }
    setCopied(true);
  };
  useEffect(() => {
    if (!copied) return;
    const shown = setTimeout(() => setCopied(false), 1500);
    return () => clearTimeout(shown);
  }, [copied]);

  return (
    <div className="simulator-panel__log-box">
      <div className="simulator-panel__log-header">
        <span className="simulator-panel__section">Event log</span>
        <button type="button" className="pill-button simulator-panel__pill" disabled={log.length === 0} onClick={() => void copy()}>
          {copied ? 'Copied' : 'Copy'}
        </button>
      </div>
      {dropped > 0 && <div className="simulator-panel__note">{droppedNote(dropped)}</div>}
      <div
        ref={view}
        className="simulator-panel__log"
        role="log"
        aria-label="Event log"
        onScroll={(event) => {
          const element = event.currentTarget;
          following.current = element.scrollTop + element.clientHeight >= element.scrollHeight - 4;
        }}
      >
        {log.map((line, at) => (
          // Numbered from the first line ever logged, so dropping old lines moves no key.
          <div key={dropped + at} className="simulator-panel__log-line">
            <ShownText text={line} />
          </div>
        ))}
      </div>
    </div>
  );
}

function droppedNote(dropped: number): string {
  return `(${dropped} earlier ${dropped === 1 ? 'line' : 'lines'} not kept)`;
}
