import type { GrabOutcome } from './frameGrab';
import type { ThumbnailPlatform } from './platform';

/** What a view gets for a video's media URL. */
export type VideoThumbnail =
  | { readonly state: 'unknown' }
  | { readonly state: 'unavailable' }
  | { readonly state: 'picture'; readonly url: string };

export const UNKNOWN: VideoThumbnail = Object.freeze({ state: 'unknown' });
export const UNAVAILABLE: VideoThumbnail = Object.freeze({ state: 'unavailable' });

/** Known answers by media URL; added and overwritten, never removed. */
export type ThumbnailCache = Map<string, VideoThumbnail>;

/** The systems on which the back end makes the picture (on Linux it decodes a frame itself). */
export type NativeSystem = 'windows' | 'macos' | 'linux';

/** Everything the cache reaches outside itself, so that tests can stand in for each. */
export interface ThumbnailServices {
  platform(): ThumbnailPlatform;
  /**
   * Sends the system's thumbnail command; resolves with its value, rejects with its failure.
   * `signal` withdraws it: unsent, it is never sent; sent, the host may drop it.
   */
  generateNative(system: NativeSystem, filePath: string, signal: AbortSignal): Promise<unknown>;
  filePath(mediaUrl: string): string | null;
  /** Starts a frame grab; the returned function cancels it. */
  grabFrame(mediaUrl: string, done: (outcome: GrabOutcome) => void): () => void;
  logError(line: string): void;
}

function isNative(platform: ThumbnailPlatform): platform is NativeSystem {
  return platform === 'windows' || platform === 'macos' || platform === 'linux';
}

/** The answer a view can draw at once: known already, or still to be asked for. */
export function answerAtOnce(cache: ThumbnailCache, mediaUrl: string | null | undefined): VideoThumbnail {
  if (!mediaUrl) return UNKNOWN;
  return cache.get(mediaUrl) ?? UNKNOWN;
}

function picture(url: string): VideoThumbnail {
  return { state: 'picture', url };
}

/**
 * Makes the picture for a media URL that `answerAtOnce` left unknown, stores the answer and
 * tells `deliver`. The returned function withdraws the request: a native request not yet
 * sent never goes and one under way is withdrawn at the host, and a picture that comes all
 * the same is stored but no longer delivered; a failure after that is not stored, since it
 * may be the withdrawal itself; a frame grab is stopped and stores nothing.
 */
export function requestThumbnail(
  cache: ThumbnailCache,
  mediaUrl: string,
  services: ThumbnailServices,
  deliver: (answer: VideoThumbnail) => void,
): () => void {
  let wanted = true;
  const settle = (answer: VideoThumbnail) => {
    cache.set(mediaUrl, answer);
    if (wanted) deliver(answer);
  };
  const fail = (line: string) => {
    services.logError(`[useVideoThumbnail] ${line}`);
    settle(UNAVAILABLE);
  };

  const platform = services.platform();
  if (isNative(platform)) {
    const filePath = services.filePath(mediaUrl);
    if (filePath === null) {
      fail(`could not derive file path for ${mediaUrl}`);
      return () => {};
    }
    const withdrawal = new AbortController();
    let sent: Promise<unknown>;
    try {
      sent = services.generateNative(platform, filePath, withdrawal.signal);
    } catch (error) {
      sent = Promise.reject(error);
    }
    sent.then(
      (value) => settle(typeof value === 'string' && value !== '' ? picture(value) : UNAVAILABLE),
      (error: unknown) => {
        if (wanted) fail(`native generation failed: ${errorText(error)} for ${mediaUrl}`);
      },
    );
    return () => {
      wanted = false;
      withdrawal.abort();
    };
  }

  const cancel = services.grabFrame(mediaUrl, (outcome) => {
    // A frame taken for a view that went away is not trusted to be stored.
    if (!wanted) return;
    if ('picture' in outcome) settle(picture(outcome.picture));
    else fail(`${outcome.failure} for ${mediaUrl}`);
  });
  return () => {
    wanted = false;
    cancel();
  };
}

function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  try {
    return JSON.stringify(error) ?? String(error);
  } catch {
    return String(error);
  }
}
