import { describe, expect, it } from 'vitest';
import { isTakenEdge } from '../canvas/marks';
import { image, jumps, playlist } from '../playlist/testing';
import { send, startSession, tick } from '../simulator/session';
import { initialSimulatorState, openSimulator } from '../simulator/simulatorStore';
import type { SimulatorState } from '../simulator/simulatorStore';
import { canvasMarks } from './simulatorMarks';

describe('canvas marks', () => {
  // Two items share the id "a": the marks must name them by key, not by id.
  const doc = playlist('a', [
    image('a', { timeout: 1, next: 'b', serial_triggers: jumps([4, 'b'], [7, 'b']) }),
    image('b', { timeout: 60 }),
    image('a', { file: 'images/other.png' }),
  ]);
  const keys = ['k1', 'k2', 'k3'];
  const running = (session = startSession(initialSimulatorState.session, doc, keys, new Map(), 0)): SimulatorState => ({
    ...openSimulator(initialSimulatorState),
    session,
  });

  it('are absent while the simulator is closed, so the canvas draws as without it', () => {
    expect(canvasMarks({ ...running(), open: false })).toBeNull();
    expect(canvasMarks(openSimulator(initialSimulatorState))).toBeNull();
  });

  it('outline the playing item by key and pick out the arrow taken', () => {
    const start = running();
    expect(canvasMarks(start)).toEqual({ playingKey: 'k1', taken: null });

    const jumped = canvasMarks(running(send(start.session, 7, 0)))!;
    expect(jumped.playingKey).toBe('k2');
    const serial = { kind: 'serial', source: 'k1', target: 'k2' };
    expect(isTakenEdge(jumped, { ...serial, label: '7' })).toBe(true);
    expect(isTakenEdge(jumped, { ...serial, label: '4' })).toBe(false);
    expect(isTakenEdge(jumped, { kind: 'next', source: 'k1', target: 'k2', label: '1s' })).toBe(false);

    const followed = canvasMarks(running(tick(start.session, 1000)))!;
    expect(isTakenEdge(followed, { kind: 'next', source: 'k1', target: 'k2', label: '1s' })).toBe(true);
  });
});
