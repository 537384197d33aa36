// @vitest-environment happy-dom
import { act } from 'react';
import type { ComponentType } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { EditorState } from '../editor/state';
import type { Host } from '../host';
import { HostContext } from '../host/HostContext';
import { playlist, scanOf, video } from '../playlist/testing';

// Every slot is wrapped in a profiler that counts the commits inside it after mounting, so
// a redraw anywhere in a panel, by the panel or by a piece of it, is counted.
const redraws = vi.hoisted(() => ({ library: 0, canvas: 0, inspector: 0, menu: 0 }));
const counted = vi.hoisted(() => async (slot: 'library' | 'canvas' | 'inspector' | 'menu', real: ComponentType<never>) => {
  const { Profiler, createElement } = await import('react');
  return (props: never) =>
    createElement(Profiler, { id: slot, onRender: (_: string, phase: string) => void (phase !== 'mount' && redraws[slot]++) }, createElement(real, props));
});
vi.mock('../library/LibraryPanel', async (original) => ({
  LibraryPanel: await counted('library', (await original<typeof import('../library/LibraryPanel')>()).LibraryPanel),
}));
vi.mock('../canvas/CanvasPanel', async (original) => ({
  CanvasPanel: await counted('canvas', (await original<typeof import('../canvas/CanvasPanel')>()).CanvasPanel),
}));
vi.mock('../inspector/InspectorPanel', async (original) => ({
  InspectorPanel: await counted('inspector', (await original<typeof import('../inspector/InspectorPanel')>()).InspectorPanel),
}));
// Nodes and links note each draw, by node key and link id, behind the same memo rule as
// the real ones, so that every draw the memo lets through is noted.
const drawn = vi.hoisted(() => ({ nodes: [] as string[], edges: [] as string[] }));
const countedEach = vi.hoisted(() => async (list: 'nodes' | 'edges', real: ComponentType<never>) => {
  const { createElement, memo } = await import('react');
  return memo((props: { id?: string; edge?: { id: string } }) => {
    drawn[list].push(props.id ?? props.edge!.id);
    return createElement(real, props as never);
  });
});
vi.mock('../canvas/CanvasNode', async (original) => {
  const real = await original<typeof import('../canvas/CanvasNode')>();
  return { ...real, CanvasNode: await countedEach('nodes', real.CanvasNode as ComponentType<never>) };
});
vi.mock('../canvas/CanvasEdge', async (original) => {
  const real = await original<typeof import('../canvas/CanvasEdge')>();
  return { ...real, CanvasEdge: await countedEach('edges', real.CanvasEdge as ComponentType<never>) };
});
vi.mock('./MenuBar', async (original) => ({
  MenuBar: await counted('menu', (await original<typeof import('./MenuBar')>()).MenuBar as ComponentType<never>),
}));

const { EditorShell } = await import('./EditorShell');

interface TestWindow {
  brivoTestHooks?: boolean;
  brivoEditor?: { state(): EditorState; apply(operation: string, ...args: unknown[]): void };
  IS_REACT_ACT_ENVIRONMENT?: boolean;
}
const testWindow = globalThis as unknown as TestWindow;

// Answers every command at once; a test may hold one back by setting `held`. Each message
// box is noted and answered with `answer`.
const commands = { held: null as string | null, release: [] as (() => void)[], sent: [] as string[], asked: [] as string[], answer: 'Ok' };
const fakeHost = {
  invoke: (command: string) => {
    commands.sent.push(command);
    return command === commands.held ? new Promise((resolve) => commands.release.push(() => resolve(null))) : Promise.resolve(null);
  },
  messageBox: async ({ text }: { text: string }) => {
    commands.asked.push(text);
    return commands.answer;
  },
  onCloseRequested: () => () => {},
  askBeforeUnload: () => () => {},
  mediaUrl: (path: string) => `media:${path}`,
} as unknown as Host;

let container: HTMLElement;
let unmount: () => void;

beforeEach(async () => {
  testWindow.IS_REACT_ACT_ENVIRONMENT = true;
  testWindow.brivoTestHooks = true;
  container = document.createElement('div');
  document.body.append(container);
  const root = createRoot(container);
  // Each item jumps to the next on byte 1; in rows of ten, remembered, so that the first
  // view shows a good part of them.
  const items = Array.from({ length: 200 }, (_, i) =>
    video(`v${i}.mp4`, { next: `v${(i + 1) % 200}.mp4`, serial_triggers: [{ receive: 1, jump_to: `v${(i + 2) % 200}.mp4` }] }),
  );
  const positions = items.map((item, i) => ({ id: item.id, file: item.file, x: (i % 10) * 200, y: Math.floor(i / 10) * 200 }));
  const open = {
    path: '/plays/lobby',
    scan: scanOf(['videos/v0.mp4']),
    playlist: playlist('v0.mp4', items),
    viewMemory: { positions, show_overview: false },
  };
  await act(async () =>
    root.render(
      <HostContext.Provider value={fakeHost}>
        <EditorShell playRoot={open} recentPlayRoots={['/x', '/x']} openPlayRootByPath={async () => {}} returnToStart={() => {}} />
      </HostContext.Provider>,
    ),
  );
  unmount = () => act(() => root.unmount());
  for (const slot of Object.keys(redraws) as (keyof typeof redraws)[]) redraws[slot] = 0;
  drawn.nodes.length = 0;
  drawn.edges.length = 0;
});

afterEach(() => {
  for (const release of commands.release) release();
  Object.assign(commands, { held: null, release: [], sent: [], asked: [], answer: 'Ok' });
  unmount();
  container.remove();
});

const apply = (operation: string, ...args: unknown[]) => act(() => testWindow.brivoEditor!.apply(operation, ...args));

describe('editor shell', () => {
  it('holds each panel in its named region', () => {
    for (const [region, panel] of [
      ['library', 'library-panel'],
      ['canvas', 'canvas-panel'],
      ['inspector', 'inspector-panel'],
    ]) {
      expect(container.querySelector(`.editor-shell__panels > .editor-shell__${region} .${panel}`)).not.toBeNull();
    }
  });

  it('moving a node redraws the canvas only, not the library, the inspector or the menu bar', () => {
    for (let step = 1; step <= 5; step++) apply('moveItem', 'v7.mp4', { x: step, y: step });
    expect(testWindow.brivoEditor!.state().positions.get('v7.mp4')).toEqual({ x: 5, y: 5 });
    expect(redraws).toMatchObject({ library: 0, inspector: 0, menu: 0 });
    expect(redraws.canvas).toBeGreaterThan(0);
  });

  it('View → Show overview toggles the overview and its check mark, as an editor-only change', () => {
    const entry = () => {
      act(() => [...container.querySelectorAll('button')].find((b) => b.textContent === 'View')!.click());
      return container.querySelector<HTMLButtonElement>('[role="menuitemcheckbox"]')!;
    };
    expect(entry().getAttribute('aria-checked')).toBe('false');
    act(() => entry().click());
    expect(testWindow.brivoEditor!.state()).toMatchObject({ showOverview: true, isDirty: false });
    const shown = entry();
    expect([shown.getAttribute('aria-checked'), shown.textContent]).toEqual(['true', '✓ Show overview']);
  });

  it('File → Save is unavailable while a save runs and available again once it is written', async () => {
    const entry = () => {
      if (container.querySelector('.menu-bar__dropdown') === null) {
        act(() => [...container.querySelectorAll('button')].find((b) => b.textContent === 'File')!.click());
      }
      return [...container.querySelectorAll<HTMLButtonElement>('.menu-bar__dropdown button')].find((b) => b.textContent === 'Save')!;
    };
    commands.held = 'save_playlist_file';
    expect(entry().disabled).toBe(false);
    act(() => entry().click());
    await vi.waitFor(() => expect(commands.release).toHaveLength(1));
    expect(entry().disabled).toBe(true);
    act(() => entry().click());
    expect(commands.sent.filter((command) => command === 'save_playlist_file')).toHaveLength(1);

    await act(async () => commands.release[0]!());
    await vi.waitFor(() => expect(entry().disabled).toBe(false));
    const { saving, toastAt } = testWindow.brivoEditor!.state();
    expect([saving, toastAt === null]).toEqual([false, false]);
  });

  it('a field edit redraws only the edited node, its links and the inspector, among 200 items', () => {
    // An item in the middle of the first view.
    apply('select', 'v127.mp4');
    const key = testWindow.brivoEditor!.state().itemKeys[127]!;
    expect(container.querySelectorAll('.canvas-node').length, 'nodes in the first view').toBeGreaterThan(20);
    expect(container.querySelectorAll('.canvas-edge').length, 'links in the first view').toBeGreaterThan(20);
    for (const slot of Object.keys(redraws) as (keyof typeof redraws)[]) redraws[slot] = 0;
    drawn.nodes.length = 0;
    drawn.edges.length = 0;

    // A new target for its serial trigger: one link moves, the node looks the same.
    apply('updateFields', 'v127.mp4', { serial_triggers: [{ receive: 1, jump_to: 'v138.mp4' }] });
    expect(drawn.nodes).toEqual([]);
    expect(drawn.edges).toEqual(['serial-v127.mp4-0']);
    expect(redraws).toMatchObject({ library: 0, menu: 0 });
    expect(redraws.inspector).toBeGreaterThan(0);

    // A new file: the node's picture changes, and no link.
    drawn.edges.length = 0;
    apply('updateFields', 'v127.mp4', { file: 'videos/v0.mp4' });
    expect(drawn.nodes).toEqual([key]);
    expect(drawn.edges).toEqual([]);
  });

  it('selecting redraws the inspector but not the library or the menu bar', () => {
    apply('select', 'v3.mp4');
    expect(redraws).toMatchObject({ library: 0, menu: 0 });
    expect(redraws.inspector).toBeGreaterThan(0);
  });

  describe('Edit menu', () => {
    const openMenu = (name: string) => {
      act(() => [...container.querySelectorAll<HTMLButtonElement>('.menu-bar__label')].find((b) => b.textContent === name)!.click());
      return new Map([...container.querySelectorAll<HTMLButtonElement>('.menu-bar__dropdown button')].map((b) => [b.textContent, b]));
    };
    const state = () => testWindow.brivoEditor!.state();
    const choose = async (label: string) => {
      const entry = openMenu('Edit').get(label)!;
      await act(async () => entry.click());
    };
    const nextOf = (id: string) => state().document.playlist.find((item) => item.id === id)!.next;

    it('stands between File and View', () => {
      expect([...container.querySelectorAll('.menu-bar__label')].map((b) => b.textContent)).toEqual(['File', 'Edit', 'View', 'Help']);
    });

    it.each([
      ['nothing', [], ['Select all']],
      ['one item', ['v3.mp4'], ['Select all', 'Duplicate', 'Delete…', 'Delete, keeping the chain…']],
      ['two items', ['v3.mp4', 'v4.mp4'], ['Select all', 'Link in order', 'Link in order as a loop', 'Duplicate', 'Delete…', 'Delete, keeping the chain…']],
      ['every item', 'all', ['Link in order', 'Link in order as a loop', 'Duplicate', 'Delete…', 'Delete, keeping the chain…']],
    ] as const)('with %s selected offers only what applies', (_, selected, offered) => {
      if (selected === 'all') apply('selectAll');
      else apply('selectMany', selected);
      const entries = openMenu('Edit');
      expect([...entries.keys()]).toEqual(['Select all', 'Link in order', 'Link in order as a loop', 'Duplicate', 'Delete…', 'Delete, keeping the chain…']);
      expect([...entries].filter(([, b]) => !b.disabled).map(([label]) => label)).toEqual(offered);
    });

    it('Select all selects every item and closes the menu', async () => {
      await choose('Select all');
      expect(state().selectedIds.size).toBe(200);
      expect(container.querySelector('.menu-bar__dropdown')).toBeNull();
    });

    it('Link in order asks before replacing a set next; Cancel changes nothing, OK links', async () => {
      apply('selectMany', ['v0.mp4', 'v2.mp4', 'v4.mp4']);
      const before = state().document;
      commands.answer = 'Cancel';
      await choose('Link in order');
      await vi.waitFor(() => expect(commands.asked).toEqual(['Replace the next of 2 items?']));
      await act(async () => {});
      expect(state().document).toBe(before);

      commands.answer = 'Ok';
      await choose('Link in order');
      await vi.waitFor(() => expect(nextOf('v0.mp4')).toBe('v2.mp4'));
      expect([nextOf('v2.mp4'), nextOf('v4.mp4'), state().isDirty]).toEqual(['v4.mp4', 'v5.mp4', true]);
    });

    it('Delete… asks once for the whole selection and deletes it on OK', async () => {
      apply('selectMany', ['v0.mp4', 'v2.mp4', 'v4.mp4']);
      await choose('Delete…');
      await vi.waitFor(() => expect(state().document.playlist).toHaveLength(197));
      expect(commands.asked).toEqual(["Delete 3 items? This can't be undone."]);
      expect(state().selectedIds.size).toBe(0);
    });

    it('Duplicate places a selected copy of each selected item beside the originals', async () => {
      apply('selectMany', ['v0.mp4', 'v1.mp4']);
      await choose('Duplicate');
      const { document, selectedIds, positions } = state();
      expect(document.playlist).toHaveLength(202);
      const copies = [...selectedIds];
      expect(copies).toHaveLength(2);
      for (const id of copies) expect(['v0.mp4', 'v1.mp4']).not.toContain(id);
      // Beside the originals on the right, past the rightmost of them.
      for (const id of copies) expect(positions.get(id)!.x).toBeGreaterThan(200);
    });
  });
});
