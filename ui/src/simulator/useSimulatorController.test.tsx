// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { createEditorState } from '../editor/state';
import { createEditorStore } from '../editor/store';
import { EditorStoreContext, PlayRootContext } from '../editor/useEditor';
import type { Host } from '../host';
import { HostContext } from '../host/HostContext';
import { MEDIA_READS_AT_ONCE } from '../media/requestLimiter';
import { playlist, scanOf, video } from '../playlist/testing';
import { createSimulatorStore, initialSimulatorState } from './simulatorStore';
import { useSimulatorController } from './useSimulatorController';
import { SimulatorStoreContext } from './useSimulator';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// A host whose length reads wait until the test answers them.
function fakeHost() {
  const asked: { filePath: string; answer(ms: number | null): void }[] = [];
  let out = 0;
  let mostOut = 0;
  const host = {
    mediaUrl: (path: string) => `brivo-media://media/${encodeURIComponent(path)}`,
    invoke: (command: string, args: { filePath: string }) =>
      new Promise((resolve) => {
        expect(command).toBe('probe_media_duration');
        mostOut = Math.max(mostOut, ++out);
        asked.push({
          filePath: args.filePath,
          answer: (ms) => {
            out -= 1;
            resolve(ms);
          },
        });
      }),
  } as unknown as Host;
  return { host, asked, mostOut: () => mostOut };
}

function Controller() {
  useSimulatorController();
  return null;
}

let unmount = () => {};
afterEach(() => unmount());

function openSimulator(host: Host, files: string[]) {
  const doc = playlist(files[0]!, files.map((file) => video(file)));
  const editor = createEditorStore(createEditorState({ scan: scanOf(files.map((file) => `videos/${file}`)), playlist: doc }));
  const simulator = createSimulatorStore({ ...initialSimulatorState, open: true });
  const container = document.createElement('div');
  const root = createRoot(container);
  act(() =>
    root.render(
      <HostContext.Provider value={host}>
        <EditorStoreContext.Provider value={editor}>
          <PlayRootContext.Provider value="/plays/lobby">
            <SimulatorStoreContext.Provider value={simulator}>
              <Controller />
            </SimulatorStoreContext.Provider>
          </PlayRootContext.Provider>
        </EditorStoreContext.Provider>
      </HostContext.Provider>,
    ),
  );
  unmount = () => act(() => root.unmount());
  return simulator;
}

describe('the simulator reading video lengths', () => {
  it('keeps no more reads out than the page’s media limit, and starts once every length is in', async () => {
    const { host, asked, mostOut } = fakeHost();
    const files = Array.from({ length: 10 }, (_, n) => `v${n}.mp4`);
    const simulator = openSimulator(host, files);
    await vi.waitFor(() => expect(asked.length).toBeGreaterThan(0));
    expect(asked).toHaveLength(MEDIA_READS_AT_ONCE);
    for (let n = 0; n < files.length; n++) {
      await vi.waitFor(() => expect(asked.length).toBeGreaterThan(n));
      await act(async () => asked[n]!.answer(1000 * (n + 1)));
    }
    await vi.waitFor(() => expect(simulator.get().preparing).toBe(false));
    expect(mostOut()).toBe(MEDIA_READS_AT_ONCE);
    expect(new Set(asked.map((entry) => entry.filePath)).size).toBe(files.length);
    expect(simulator.get().fileLengths.get('videos/v9.mp4')).toBe(10000);
    expect(simulator.get().session.run).not.toBeNull();
  });
});
