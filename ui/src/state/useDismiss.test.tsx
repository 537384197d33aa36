// @vitest-environment happy-dom
import { act, useRef } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it } from 'vitest';

import { useDismiss } from './useDismiss';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let cleanup = () => {};
afterEach(() => cleanup());

function Popup({ open, close }: { open: boolean; close: () => void }) {
  const ref = useRef<HTMLDivElement>(null);
  useDismiss(ref, open, close);
  return (
    <div ref={ref}>
      <button type="button">inside</button>
    </div>
  );
}

function mount(open: boolean) {
  const container = document.createElement('div');
  const outside = document.createElement('button');
  document.body.append(container, outside);
  const root = createRoot(container);
  const closed = { count: 0 };
  act(() => root.render(<Popup open={open} close={() => closed.count++} />));
  cleanup = () => {
    act(() => root.unmount());
    container.remove();
    outside.remove();
  };
  return { inside: container.querySelector('button')!, outside, closed };
}

const press = (target: Element) => target.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
const key = (target: Element, name: string) => target.dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true }));

describe('dismissing a menu or popover', () => {
  it.each<[string, (parts: ReturnType<typeof mount>) => void, number]>([
    ['a press inside keeps it', ({ inside }) => press(inside), 0],
    ['a press outside closes it', ({ outside }) => press(outside), 1],
    ['Escape closes it, wherever the focus is', ({ inside, outside }) => (key(inside, 'Escape'), key(outside, 'Escape')), 2],
    ['another key keeps it', ({ inside }) => key(inside, 'Enter'), 0],
  ])('%s', (_, gesture, closes) => {
    const parts = mount(true);
    gesture(parts);
    expect(parts.closed.count).toBe(closes);
  });

  it('Escape taken by a message box above does not reach it', () => {
    const parts = mount(true);
    const takeEscape = (event: KeyboardEvent) => event.stopPropagation();
    document.addEventListener('keydown', takeEscape, true);
    try {
      key(parts.inside, 'Escape');
    } finally {
      document.removeEventListener('keydown', takeEscape, true);
    }
    expect(parts.closed.count).toBe(0);
  });

  it('nothing is heard while it is closed', () => {
    const parts = mount(false);
    press(parts.outside);
    key(parts.outside, 'Escape');
    expect(parts.closed.count).toBe(0);
  });
});
