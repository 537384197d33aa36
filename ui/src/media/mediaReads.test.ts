import { afterEach, describe, expect, it, vi } from 'vitest';

import type { HostAdapter } from '../host/adapter';
import { createHost } from '../host/host';
import type { HostRequest } from '../host/protocol';
import { createWebAdapter } from '../host/webAdapter';
import { createMediaReads } from './mediaReads';
import { requestThumbnail } from './thumbnailCache';

vi.mock('./platform', async (original) => ({ ...(await original<typeof import('./platform')>()), thumbnailPlatform: () => 'linux' }));

const page = 'http://127.0.0.1:4173/index.html?token=t';
const fakeWindow = { document: { baseURI: page } } as unknown as Window;

// A host that answers nothing until the test says so, noting every request it got.
function heldHost() {
  const got: { command: string; path: unknown; signal: AbortSignal | undefined; answer(value: unknown): void }[] = [];
  const adapter: HostAdapter = {
    send: (request: HostRequest, signal?: AbortSignal) =>
      new Promise((resolve) => {
        const { command, args } = request as { command: string; args: { filePath: unknown } };
        got.push({ command, path: args.filePath, signal, answer: (value) => resolve({ ok: value }) });
      }),
    mediaUrl: (path) => `brivo-media://media/${encodeURIComponent(path)}`,
  };
  return { host: createHost(adapter, new EventTarget()), got, url: adapter.mediaUrl };
}

const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('the page’s media reads', () => {
  it('thumbnails and lengths together stay within the limit; the next goes as one answers', async () => {
    const { host, got, url } = heldHost();
    const reads = createMediaReads(host, fakeWindow, 2);
    for (const name of ['a', 'b', 'c']) requestThumbnail(reads.thumbnails, url(`/p/${name}.mp4`), reads.thumbnailServices, () => {});
    const lengths = ['/p/a.mp4', '/p/d.mp4'].map((path) => reads.lengths.read(path));
    await settled();
    expect(got.map((entry) => entry.path)).toEqual(['/p/a.mp4', '/p/b.mp4']);
    got[0]!.answer('data:image/png;base64,AA');
    await settled();
    expect(got.map((entry) => entry.path)).toEqual(['/p/a.mp4', '/p/b.mp4', '/p/c.mp4']);
    for (let n = 1; n < 5; n++) {
      await vi.waitFor(() => expect(got.length).toBeGreaterThan(n));
      got[n]!.answer(got[n]!.command === 'probe_media_duration' ? 1500 : null);
    }
    expect(await Promise.all(lengths)).toEqual([1500, 1500]);
    expect(got.map((entry) => entry.command).filter((command) => command === 'probe_media_duration')).toHaveLength(2);
  });

  it('a thumbnail withdrawn before it was sent is never sent; one withdrawn under way is withdrawn at the host', async () => {
    const { host, got, url } = heldHost();
    const reads = createMediaReads(host, fakeWindow, 1);
    const ask = (name: string) => requestThumbnail(reads.thumbnails, url(`/p/${name}.mp4`), reads.thumbnailServices, () => {});
    const withdrawSent = ask('sent');
    const withdrawWaiting = ask('waiting');
    ask('kept');
    await settled();
    withdrawWaiting();
    withdrawSent();
    expect(got[0]!.signal?.aborted).toBe(true);
    got[0]!.answer(null);
    await vi.waitFor(() => expect(got).toHaveLength(2));
    expect(got.map((entry) => entry.path)).toEqual(['/p/sent.mp4', '/p/kept.mp4']);
  });

  it('a length is read once however many ask, and a failed read is known as no length', async () => {
    const { host, got } = heldHost();
    const reads = createMediaReads(host, fakeWindow, 4);
    const told = vi.fn();
    reads.lengths.subscribe(told);
    const first = reads.lengths.read('/p/a.mp4');
    const second = reads.lengths.read('/p/a.mp4');
    expect(reads.lengths.known('/p/a.mp4')).toBe('reading');
    await settled();
    expect(got).toHaveLength(1);
    got[0]!.answer('not a number');
    expect(await Promise.all([first, second])).toEqual([null, null]);
    expect([reads.lengths.known('/p/a.mp4'), told.mock.calls.length]).toEqual([null, 1]);
    await reads.lengths.read('/p/a.mp4');
    expect(got).toHaveLength(1);
  });
});

describe('the browser host', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it('cuts off a withdrawn request, so that the host drops it', async () => {
    const fetched: RequestInit[] = [];
    vi.stubGlobal('fetch', (_: string, init: RequestInit) => {
      fetched.push(init);
      return new Promise((_resolve, reject) => init.signal?.addEventListener('abort', () => reject(init.signal!.reason)));
    });
    const host = createHost(createWebAdapter(new URL(page) as unknown as Location, {} as Document), new EventTarget());
    const withdrawal = new AbortController();
    const answer = host.invoke('probe_media_duration', { filePath: '/p/a.mp4' }, withdrawal.signal);
    withdrawal.abort(new DOMException('gone', 'AbortError'));
    await expect(answer).rejects.toMatchObject({ name: 'AbortError' });
    expect(fetched[0]!.signal?.aborted).toBe(true);
  });
});
