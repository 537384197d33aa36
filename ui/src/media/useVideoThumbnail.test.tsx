// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';

import type { Host } from '../host';
import { HostContext } from '../host/HostContext';
import { encodeMediaPath } from '../host/protocol';
import { useVideoThumbnail } from './useVideoThumbnail';

// The system is whatever the test says; everything else is the real binding.
vi.mock('./platform', () => ({ thumbnailPlatform: () => 'windows', browserPlatformReport: () => ({}) }));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// A host whose thumbnail commands wait until the test answers them.
function fakeHost() {
  const sent: { filePath: string; answer(value: string | null): Promise<void> }[] = [];
  const host = {
    mediaUrl: (path: string) => `brivo-media://media/${encodeMediaPath(path)}`,
    invoke: (command: string, args: { filePath: string }) =>
      new Promise((resolve) => {
        expect(command).toBe('generate_video_thumbnail_windows');
        sent.push({ filePath: args.filePath, answer: (value) => act(async () => resolve(value)) });
      }),
  } as unknown as Host;
  return { host, sent };
}

let unmount = () => {};
afterEach(() => unmount());

// Each view writes down every answer it draws.
function mountViews(host: Host, urls: (string | null)[]) {
  const drawn: string[][] = urls.map(() => []);
  function View({ index, url }: { index: number; url: string | null }) {
    const thumbnail = useVideoThumbnail(url);
    drawn[index]!.push(thumbnail.state === 'picture' ? thumbnail.url : thumbnail.state);
    return null;
  }
  const root = createRoot(document.createElement('div'));
  const render = (current: (string | null)[]) =>
    act(() =>
      root.render(
        <HostContext.Provider value={host}>
          {current.map((url, index) => (
            <View key={index} index={index} url={url} />
          ))}
        </HostContext.Provider>,
      ),
    );
  render(urls);
  unmount = () => act(() => root.unmount());
  const last = () => drawn.map((answers) => answers.at(-1));
  return { drawn, last, render };
}

const url = (name: string) => `brivo-media://media/${encodeMediaPath(`C:\\plays/videos/${name}`)}`;

describe('useVideoThumbnail', () => {
  it('two views asking at once each send; a later view draws the cached picture at once', async () => {
    const { host, sent } = fakeHost();
    const { last, render, drawn } = mountViews(host, [url('one.mp4'), url('one.mp4'), null]);
    expect(sent.map((s) => s.filePath)).toEqual(['C:\\plays/videos/one.mp4', 'C:\\plays/videos/one.mp4']);
    expect(last()).toEqual(['unknown', 'unknown', 'unknown']);
    await sent[1]!.answer('data:image/png;base64,B');
    expect(last()).toEqual(['unknown', 'data:image/png;base64,B', 'unknown']);
    await sent[0]!.answer('data:image/png;base64,A');
    expect(last()).toEqual(['data:image/png;base64,A', 'data:image/png;base64,B', 'unknown']);
    render([url('one.mp4'), url('one.mp4'), url('one.mp4')]);
    // The answer that came last is the one kept, and it is there on the first drawing.
    expect(drawn[2]).toEqual(['unknown', 'data:image/png;base64,A']);
    expect(sent).toHaveLength(2);
  });

  it('a view that moved on before its answer keeps the new URL; the old answer is kept for later', async () => {
    const { host, sent } = fakeHost();
    const { last, render } = mountViews(host, [url('two.mp4')]);
    render([url('three.mp4')]);
    await sent[0]!.answer(null);
    expect(last()).toEqual(['unknown']);
    await sent[1]!.answer('data:image/png;base64,C');
    expect(last()).toEqual(['data:image/png;base64,C']);
    render([url('two.mp4')]);
    expect(last()).toEqual(['unavailable']);
    expect(sent).toHaveLength(2);
  });

  it('a view gone before its answer is not drawn again, and the answer still serves the next view', async () => {
    const { host, sent } = fakeHost();
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const first = mountViews(host, [url('four.mp4')]);
    unmount();
    await sent[0]!.answer('data:image/png;base64,D');
    expect(first.drawn[0]).toEqual(['unknown']);
    const second = mountViews(host, [url('four.mp4')]);
    expect(second.drawn[0]).toEqual(['data:image/png;base64,D']);
    expect([sent.length, errors.mock.calls]).toEqual([1, []]);
    errors.mockRestore();
  });
});
