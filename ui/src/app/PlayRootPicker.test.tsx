// @vitest-environment happy-dom
import { act, StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';

import type { Host } from '../host';
import { HostContext } from '../host/HostContext';
import type { PlayRootValidation } from '../playlist/playRoot';
import type { PlayRootCommands } from './openSequence';
import { PlayRootPicker } from './PlayRootPicker';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let cleanup = () => {};
afterEach(() => cleanup());

async function startWith(path: string, validation: PlayRootValidation) {
  const validated: string[] = [];
  const commands: PlayRootCommands = {
    validate: async (p) => (validated.push(p), validation),
    scan: async () => ({ videos: [], images: [] }),
    remember: async () => {},
    grant: async () => {},
    load: async () => ({ items: [] }) as never,
    recent: async () => [],
    viewMemory: async () => null,
  };
  const target = { setPending: vi.fn(), setRecent: vi.fn() };
  const taken = vi.fn();
  const container = document.createElement('div');
  document.body.append(container);
  const root = createRoot(container);
  // StrictMode runs the effect twice, as in development: the folder must still open once.
  await act(async () =>
    root.render(
      <StrictMode>
        <HostContext.Provider value={{} as Host}>
          <PlayRootPicker commands={commands} lastPlayRoot={null} loadTarget={target} openAtStart={path} onOpenAtStartTaken={taken} />
        </HostContext.Provider>
      </StrictMode>,
    ),
  );
  await act(async () => {});
  cleanup = () => {
    act(() => root.unmount());
    container.remove();
  };
  return { validated, target, taken, container };
}

describe('a folder named at start', () => {
  it('opens once, as a folder chosen on the start screen does', async () => {
    const { validated, target, taken } = await startWith('/plays/lobby', {
      valid: true, error: null, video_count: 1, image_count: 1,
    });
    expect(validated).toEqual(['/plays/lobby']);
    expect(taken).toHaveBeenCalledTimes(1);
    expect(target.setPending).toHaveBeenCalledTimes(1);
    expect(target.setPending.mock.calls[0]![0]).toMatchObject({ path: '/plays/lobby' });
  });

  it('that is no play-root shows the start screen error card', async () => {
    const { container, target } = await startWith('/plays/empty', {
      valid: false, error: 'No videos folder', video_count: 0, image_count: 0,
    });
    const card = container.querySelector('.play-root-picker__error');
    expect(card?.getAttribute('role')).toBe('alert');
    expect(card?.querySelector('.play-root-picker__error-text')?.textContent).toBe('No videos folder');
    expect(target.setPending).not.toHaveBeenCalled();
  });
});
