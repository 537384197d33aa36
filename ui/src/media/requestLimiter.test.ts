import { describe, expect, it } from 'vitest';

import { createRequestLimiter } from './requestLimiter';

// Requests the test answers by hand, noting which were sent and with which signal.
function hostRequests() {
  const sent: { name: string; signal: AbortSignal | undefined; answer(): void }[] = [];
  const request = (name: string) => (signal: AbortSignal | undefined) =>
    new Promise<string>((resolve) => sent.push({ name, signal, answer: () => resolve(name) }));
  return { sent, request, names: () => sent.map((entry) => entry.name) };
}

const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('media requests in flight', () => {
  it('go out no more than the limit at once, the next as each answers, in the order asked', async () => {
    const limiter = createRequestLimiter(2);
    const host = hostRequests();
    const answers = ['a', 'b', 'c', 'd', 'e'].map((name) => limiter.send(host.request(name)));
    expect(host.names()).toEqual(['a', 'b']);
    host.sent[1]!.answer();
    await settled();
    expect(host.names()).toEqual(['a', 'b', 'c']);
    host.sent[0]!.answer();
    host.sent[2]!.answer();
    await settled();
    expect(host.names()).toEqual(['a', 'b', 'c', 'd', 'e']);
    host.sent[3]!.answer();
    host.sent[4]!.answer();
    expect(await Promise.all(answers)).toEqual(['a', 'b', 'c', 'd', 'e']);
  });

  it('a failed or throwing request frees its place too', async () => {
    const limiter = createRequestLimiter(1);
    const host = hostRequests();
    const refused = limiter.send(() => Promise.reject(new Error('no file')));
    const thrown = limiter.send(() => {
      throw new Error('no host');
    });
    const later = limiter.send(host.request('later'));
    await expect(refused).rejects.toThrow('no file');
    await expect(thrown).rejects.toThrow('no host');
    await settled();
    expect(host.names()).toEqual(['later']);
    host.sent[0]!.answer();
    expect(await later).toBe('later');
  });

  it.each([
    ['while it waits its turn', true],
    ['before it is asked for', false],
  ])('withdrawn %s: never sent, refused with the reason, and its place goes to the next', async (_, queuedFirst) => {
    const limiter = createRequestLimiter(1);
    const host = hostRequests();
    const first = limiter.send(host.request('first'));
    const withdrawal = new AbortController();
    const reason = new DOMException('gone', 'AbortError');
    if (!queuedFirst) withdrawal.abort(reason);
    const withdrawn = limiter.send(host.request('withdrawn'), withdrawal.signal);
    const last = limiter.send(host.request('last'));
    if (queuedFirst) withdrawal.abort(reason);
    await expect(withdrawn).rejects.toBe(reason);
    host.sent[0]!.answer();
    await settled();
    expect(host.names()).toEqual(['first', 'last']);
    host.sent[1]!.answer();
    expect(await Promise.all([first, last])).toEqual(['first', 'last']);
  });

  it('hands a request sent its signal, so withdrawing it reaches the host', async () => {
    const limiter = createRequestLimiter(1);
    const host = hostRequests();
    const withdrawal = new AbortController();
    void limiter.send(host.request('read'), withdrawal.signal);
    withdrawal.abort();
    expect(host.sent[0]!.signal?.aborted).toBe(true);
  });
});
