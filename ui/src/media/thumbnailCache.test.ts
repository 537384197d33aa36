import { describe, expect, it } from 'vitest';

import type { GrabOutcome } from './frameGrab';
import type { ThumbnailPlatform } from './platform';
import { answerAtOnce, requestThumbnail, UNAVAILABLE } from './thumbnailCache';
import type { ThumbnailCache, ThumbnailServices, VideoThumbnail } from './thumbnailCache';

const U = 'brivo-media://media/C%3A%5Cplays%2Fvideos%2Fintro.mp4';
const PATH = 'C:\\plays/videos/intro.mp4';
const PNG = 'data:image/png;base64,iVBORw0KGgo=';
const JPEG = 'data:image/jpeg;base64,/9j/4AAQ';

// Services whose answers the test hands out by hand, in any order.
function fakeServices(platform: ThumbnailPlatform, filePath: (url: string) => string | null = () => PATH) {
  const sent: { system: string; filePath: string; signal: AbortSignal; answer(value: unknown): void; refuse(error: unknown): void }[] = [];
  const grabs: { url: string; done(outcome: GrabOutcome): void; cancelled: boolean }[] = [];
  const log: string[] = [];
  const services: ThumbnailServices = {
    platform: () => platform,
    generateNative: (system, path, signal) => new Promise((answer, refuse) => sent.push({ system, filePath: path, signal, answer, refuse })),
    filePath,
    grabFrame: (url, done) => {
      const grab = { url, done, cancelled: false };
      grabs.push(grab);
      return () => {
        grab.cancelled = true;
      };
    },
    logError: (line) => log.push(line),
  };
  return { services, sent, grabs, log };
}

function view(cache: ThumbnailCache, url: string, services: ThumbnailServices) {
  const delivered: VideoThumbnail[] = [];
  const withdraw = requestThumbnail(cache, url, services, (answer) => delivered.push(answer));
  return { delivered, withdraw };
}

const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('thumbnail answers drawn at once', () => {
  // The last column: whether the URL is in the cache afterwards (an answer drawn never writes one).
  it.each<[string, string | null | undefined, [string, VideoThumbnail][], VideoThumbnail, boolean]>([
    ['no URL', null, [], { state: 'unknown' }, false],
    ['empty URL', '', [], { state: 'unknown' }, false],
    ['a cached picture', U, [[U, { state: 'picture', url: PNG }]], { state: 'picture', url: PNG }, true],
    ['a cached failure', U, [[U, UNAVAILABLE]], UNAVAILABLE, true],
    ['an unknown URL, still to be asked for', U, [], { state: 'unknown' }, false],
  ])('%s', (_, url, entries, answer, cached) => {
    const cache: ThumbnailCache = new Map(entries);
    expect(answerAtOnce(cache, url)).toEqual(answer);
    expect(cache.has(U)).toBe(cached);
  });
});

describe('making a thumbnail', () => {
  it.each<[string, ThumbnailPlatform, (s: ReturnType<typeof fakeServices>['sent'][number]) => void, VideoThumbnail, string[]]>([
    ['Windows picture', 'windows', (c) => c.answer(PNG), { state: 'picture', url: PNG }, []],
    ['Windows has none', 'windows', (c) => c.answer(null), UNAVAILABLE, []],
    [
      'Windows fails',
      'windows',
      (c) => c.refuse('CreateEncoder: Class not registered (0x80040154)'),
      UNAVAILABLE,
      [`[useVideoThumbnail] native generation failed: CreateEncoder: Class not registered (0x80040154) for ${U}`],
    ],
    ['macOS has none', 'macos', (c) => c.answer(null), UNAVAILABLE, []],
    ['macOS picture', 'macos', (c) => c.answer(PNG), { state: 'picture', url: PNG }, []],
    ['Linux picture', 'linux', (c) => c.answer(PNG), { state: 'picture', url: PNG }, []],
    ['Linux cannot decode the file', 'linux', (c) => c.answer(null), UNAVAILABLE, []],
  ])('%s: stored, delivered and logged as it should', async (_, platform, answer, expected, logged) => {
    const { services, sent, log } = fakeServices(platform);
    const cache: ThumbnailCache = new Map();
    const { delivered } = view(cache, U, services);
    expect(sent.map((c) => [c.system, c.filePath])).toEqual([[platform, PATH]]);
    answer(sent[0]!);
    await settled();
    expect(cache.get(U)).toEqual(expected);
    expect(delivered).toEqual([expected]);
    expect(log).toEqual(logged);
  });

  it('a URL with no file path in it is settled without a command', () => {
    const { services, sent, log } = fakeServices('windows', () => null);
    const cache: ThumbnailCache = new Map();
    const { delivered } = view(cache, 'garbage', services);
    expect(sent).toEqual([]);
    expect(log).toEqual(['[useVideoThumbnail] could not derive file path for garbage']);
    expect([cache.get('garbage'), delivered]).toEqual([UNAVAILABLE, [UNAVAILABLE]]);
  });

  it.each<[GrabOutcome, VideoThumbnail, string[]]>([
    [{ picture: JPEG }, { state: 'picture', url: JPEG }, []],
    [
      { failure: 'video element error: code=4 message="" networkState=3 readyState=0' },
      UNAVAILABLE,
      [`[useVideoThumbnail] video element error: code=4 message="" networkState=3 readyState=0 for ${U}`],
    ],
  ])('on other systems a frame grab answering %j gives %j', (outcome, expected, logged) => {
    const { services, sent, grabs, log } = fakeServices('other');
    const cache: ThumbnailCache = new Map();
    const { delivered } = view(cache, U, services);
    expect([sent, grabs.map((g) => g.url)]).toEqual([[], [U]]);
    grabs[0]!.done(outcome);
    expect([cache.get(U), delivered, log]).toEqual([expected, [expected], logged]);
  });

  it.each<[string, ThumbnailPlatform, (s: ReturnType<typeof fakeServices>['sent'][number]) => void]>([
    ['a failure', 'windows', (c) => c.refuse('boom')],
    ['a Linux file that cannot be decoded', 'linux', (c) => c.answer(null)],
  ])('%s stays cached: the next view draws it at once and asks nothing', async (_, platform, answer) => {
    const { services, sent } = fakeServices(platform);
    const cache: ThumbnailCache = new Map();
    view(cache, U, services);
    answer(sent[0]!);
    await settled();
    expect(answerAtOnce(cache, U)).toEqual(UNAVAILABLE);
    expect(sent).toHaveLength(1);
  });
});

describe('views that go away or ask together', () => {
  it('a native answer after the view left is stored but not delivered', async () => {
    const { services, sent } = fakeServices('windows');
    const cache: ThumbnailCache = new Map();
    const { delivered, withdraw } = view(cache, U, services);
    withdraw();
    sent[0]!.answer(PNG);
    await settled();
    expect(delivered).toEqual([]);
    expect(cache.get(U)).toEqual({ state: 'picture', url: PNG });
  });

  it('a native request for a view that left is withdrawn at the host; the refusal that follows is neither stored nor logged', async () => {
    const { services, sent, log } = fakeServices('linux');
    const cache: ThumbnailCache = new Map();
    const { delivered, withdraw } = view(cache, U, services);
    expect(sent[0]!.signal.aborted).toBe(false);
    withdraw();
    expect(sent[0]!.signal.aborted).toBe(true);
    sent[0]!.refuse('withdrawn before it was read');
    await settled();
    expect([delivered, cache.has(U), log]).toEqual([[], false, []]);
  });

  it('a frame grab for a view that left is stopped and stores nothing', () => {
    const { services, grabs } = fakeServices('other');
    const cache: ThumbnailCache = new Map();
    const { delivered, withdraw } = view(cache, U, services);
    withdraw();
    expect(grabs[0]!.cancelled).toBe(true);
    grabs[0]!.done({ picture: JPEG });
    expect([delivered, cache.has(U)]).toEqual([[], false]);
  });

  it('two views asking at once each send; each gets its own answer and the last one stays', async () => {
    const { services, sent } = fakeServices('windows');
    const cache: ThumbnailCache = new Map();
    const node = view(cache, U, services);
    const preview = view(cache, U, services);
    expect(sent).toHaveLength(2);
    sent[1]!.answer('data:image/png;base64,second');
    await settled();
    sent[0]!.answer('data:image/png;base64,first');
    await settled();
    expect(preview.delivered).toEqual([{ state: 'picture', url: 'data:image/png;base64,second' }]);
    expect(node.delivered).toEqual([{ state: 'picture', url: 'data:image/png;base64,first' }]);
    expect(cache.get(U)).toEqual({ state: 'picture', url: 'data:image/png;base64,first' });
  });
});
