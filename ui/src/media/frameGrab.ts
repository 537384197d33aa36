// A still picture made inside the page: a hidden video element loads the file, seeks a
// moment in (the first frame is often black) and hands the frame to a canvas.

/** The part of a video element the grab uses. */
export interface GrabVideo {
  crossOrigin: string | null;
  preload: string;
  muted: boolean;
  playsInline: boolean;
  src: string;
  currentTime: number;
  readonly duration: number;
  readonly videoWidth: number;
  readonly videoHeight: number;
  readonly error: { readonly code?: number; readonly message?: string } | null;
  readonly networkState: number;
  readonly readyState: number;
  addEventListener(type: string, listener: () => void): void;
  removeEventListener(type: string, listener: () => void): void;
  removeAttribute(name: string): void;
  load(): void;
  pause(): void;
}

/** The part of a canvas the grab uses. */
export interface GrabCanvas {
  width: number;
  height: number;
  getContext(kind: '2d'): { drawImage(video: never, x: number, y: number, width: number, height: number): void } | null;
  toDataURL(type: string, quality: number): string;
}

export interface GrabEnvironment {
  createVideo(): GrabVideo;
  createCanvas(): GrabCanvas;
}

export type GrabOutcome = { readonly picture: string } | { readonly failure: string };

const FALLBACK_DURATION_S = 1;
const SEEK_TO_S = 0.1;
const FALLBACK_WIDTH = 160;
const FALLBACK_HEIGHT = 90;
const JPEG_QUALITY = 0.7;

/** Where to take the frame: a moment in, but never past the middle of a very short video. */
export function seekTime(duration: number): number {
  const known = Number.isFinite(duration) && duration > 0 ? duration : FALLBACK_DURATION_S;
  return Math.min(SEEK_TO_S, known / 2);
}

export function videoErrorReason(video: Pick<GrabVideo, 'error' | 'networkState' | 'readyState'>): string {
  const code = video.error?.code ?? '?';
  const message = video.error?.message ?? '';
  return `video element error: code=${code} message="${message}" networkState=${video.networkState} readyState=${video.readyState}`;
}

/**
 * Starts grabbing a frame of the video at `mediaUrl`; `done` hears the outcome once.
 * The returned function cancels: the player is stopped and emptied, and `done` never runs.
 */
export function grabFrame(mediaUrl: string, env: GrabEnvironment, done: (outcome: GrabOutcome) => void): () => void {
  const video = env.createVideo();
  let finished = false;

  const release = () => {
    finished = true;
    video.removeEventListener('loadedmetadata', onMetadata);
    video.removeEventListener('seeked', onSeeked);
    video.removeEventListener('error', onError);
    video.pause();
    // Emptying the source and reloading ends the player's download and decoder.
    video.removeAttribute('src');
    video.load();
  };
  const finish = (outcome: GrabOutcome) => {
    if (finished) return;
    release();
    done(outcome);
  };

  function onMetadata() {
    try {
      video.currentTime = seekTime(video.duration);
    } catch (error) {
      finish({ failure: `seek threw: ${String(error)}` });
    }
  }

  function onSeeked() {
    const canvas = env.createCanvas();
    canvas.width = video.videoWidth || FALLBACK_WIDTH;
    canvas.height = video.videoHeight || FALLBACK_HEIGHT;
    const context = canvas.getContext('2d');
    if (!context || canvas.width === 0) {
      finish({ failure: 'no canvas context or zero width' });
      return;
    }
    context.drawImage(video as never, 0, 0, canvas.width, canvas.height);
    let picture: string;
    try {
      picture = canvas.toDataURL('image/jpeg', JPEG_QUALITY);
    } catch (error) {
      finish({ failure: `toDataURL threw (likely tainted canvas): ${String(error)}` });
      return;
    }
    finish({ picture });
  }

  function onError() {
    finish({ failure: videoErrorReason(video) });
  }

  video.addEventListener('loadedmetadata', onMetadata);
  video.addEventListener('seeked', onSeeked);
  video.addEventListener('error', onError);
  video.crossOrigin = 'anonymous';
  video.preload = 'auto';
  video.muted = true;
  video.playsInline = true;
  video.src = mediaUrl;

  return () => {
    if (!finished) release();
  };
}

export function documentGrabEnvironment(doc: Document): GrabEnvironment {
  return {
    createVideo: () => doc.createElement('video'),
    createCanvas: () => doc.createElement('canvas'),
  };
}
