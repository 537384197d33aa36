import { describe, expect, it } from 'vitest';

import { grabFrame, seekTime } from './frameGrab';
import type { GrabCanvas, GrabOutcome, GrabVideo } from './frameGrab';

class FakeVideo extends EventTarget implements GrabVideo {
  crossOrigin: string | null = null;
  preload = '';
  muted = false;
  playsInline = false;
  src = '';
  duration = NaN;
  videoWidth = 0;
  videoHeight = 0;
  error: GrabVideo['error'] = null;
  networkState = 1;
  readyState = 0;
  loads = 0;
  listening = new Set<string>();
  seeks: number[] = [];
  seekThrows: unknown = undefined;
  get currentTime() {
    return this.seeks.at(-1) ?? 0;
  }
  set currentTime(t: number) {
    if (this.seekThrows !== undefined) throw this.seekThrows;
    this.seeks.push(t);
  }
  override addEventListener(type: string, listener: () => void) {
    this.listening.add(type);
    super.addEventListener(type, listener);
  }
  override removeEventListener(type: string, listener: () => void) {
    this.listening.delete(type);
    super.removeEventListener(type, listener);
  }
  removeAttribute(name: string) {
    if (name === 'src') this.src = '';
  }
  load() {
    this.loads++;
  }
  pause() {}
  fire(type: string) {
    this.dispatchEvent(new Event(type));
  }
}

function fakeCanvas({ context = true, encode = (): string => 'data:image/jpeg;base64,AAAA' } = {}) {
  const drawn: number[][] = [];
  const encoded: unknown[][] = [];
  const canvas: GrabCanvas = {
    width: 300,
    height: 150,
    getContext: () => (context ? { drawImage: (_v: never, ...box: number[]) => void drawn.push(box) } : null),
    toDataURL: (...args) => {
      encoded.push(args);
      return encode();
    },
  };
  return { canvas, drawn, encoded };
}

function start(video: FakeVideo, canvas = fakeCanvas().canvas) {
  const outcomes: GrabOutcome[] = [];
  const cancel = grabFrame('/media/v.webm', { createVideo: () => video, createCanvas: () => canvas }, (o) => outcomes.push(o));
  return { outcomes, cancel };
}

describe('frame grab', () => {
  it.each([
    [NaN, 0.1],
    [0, 0.1],
    [Infinity, 0.1],
    [-3, 0.1],
    [0.15, 0.075],
    [0.2, 0.1],
    [12, 0.1],
  ])('a video reporting duration %s is seeked to %s s', (duration, expected) => {
    expect(seekTime(duration)).toBeCloseTo(expected, 10);
  });

  it.each([
    [64, 48, [0, 0, 64, 48]],
    [0, 0, [0, 0, 160, 90]],
  ])('a %sx%s video is drawn at %j and encoded as JPEG at quality 0.7, once its seek is done', (w, h, box) => {
    const video = new FakeVideo();
    const { canvas, drawn, encoded } = fakeCanvas();
    const { outcomes } = start(video, canvas);
    expect([video.crossOrigin, video.preload, video.muted, video.playsInline, video.src]).toEqual([
      'anonymous',
      'auto',
      true,
      true,
      '/media/v.webm',
    ]);
    Object.assign(video, { duration: 1, videoWidth: w, videoHeight: h });
    video.fire('loadedmetadata');
    expect(video.seeks).toEqual([0.1]);
    expect(outcomes).toEqual([]);
    video.fire('seeked');
    expect(drawn).toEqual([box]);
    expect(encoded).toEqual([['image/jpeg', 0.7]]);
    expect(outcomes).toEqual([{ picture: 'data:image/jpeg;base64,AAAA' }]);
    // The player is emptied once the frame is taken.
    expect([video.src, video.loads, video.listening.size]).toEqual(['', 1, 0]);
  });

  it.each<[string, (video: FakeVideo) => GrabCanvas | void, string]>([
    [
      'seek refused',
      (video) => {
        video.seekThrows = new DOMException('not seekable', 'InvalidStateError');
        video.fire('loadedmetadata');
      },
      'seek threw: InvalidStateError: not seekable',
    ],
    ['no 2D context', () => fakeCanvas({ context: false }).canvas, 'no canvas context or zero width'],
    [
      'tainted canvas',
      () =>
        fakeCanvas({
          encode: () => {
            throw new DOMException('Tainted canvases may not be exported.', 'SecurityError');
          },
        }).canvas,
      'toDataURL threw (likely tainted canvas): SecurityError: Tainted canvases may not be exported.',
    ],
    [
      'undecodable file',
      (video) => {
        Object.assign(video, { error: { code: 4, message: 'DEMUXER_ERROR_COULD_NOT_OPEN' }, networkState: 3, readyState: 0 });
        video.fire('error');
      },
      'video element error: code=4 message="DEMUXER_ERROR_COULD_NOT_OPEN" networkState=3 readyState=0',
    ],
    [
      'error with nothing to say',
      (video) => {
        Object.assign(video, { networkState: 2, readyState: 1 });
        video.fire('error');
      },
      'video element error: code=? message="" networkState=2 readyState=1',
    ],
  ])('%s fails once with its reason', (_, provoke, reason) => {
    const video = new FakeVideo();
    let canvas: GrabCanvas | undefined = undefined; // set by `provoke` after the grab has started
    const outcomes: GrabOutcome[] = [];
    grabFrame('/media/v.webm', { createVideo: () => video, createCanvas: () => canvas ?? fakeCanvas().canvas }, (o) =>
      outcomes.push(o),
    );
    canvas = provoke(video) ?? undefined;
    if (canvas) {
      video.fire('loadedmetadata');
      video.fire('seeked');
    }
    video.fire('error');
    expect(outcomes).toEqual([{ failure: reason }]);
    expect([video.src, video.listening.size]).toEqual(['', 0]);
  });

  it('cancelled, it stops the player and never answers', () => {
    const video = new FakeVideo();
    const { outcomes, cancel } = start(video);
    video.fire('loadedmetadata');
    cancel();
    expect([video.src, video.loads, video.listening.size]).toEqual(['', 1, 0]);
    video.fire('seeked');
    video.fire('error');
    cancel();
    expect(outcomes).toEqual([]);
    expect(video.loads).toBe(1);
  });
});
