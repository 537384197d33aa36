import type { Host } from '../host';
import { generateVideoThumbnailLinux, generateVideoThumbnailMacos, generateVideoThumbnailWindows } from '../host/commands';
import { documentGrabEnvironment, grabFrame } from './frameGrab';
import { filePathFromMediaUrl } from './mediaFilePath';
import type { MediaUrlForm } from './mediaFilePath';
import { browserPlatformReport, thumbnailPlatform } from './platform';
import type { RequestLimiter } from './requestLimiter';
import type { NativeSystem, ThumbnailServices } from './thumbnailCache';

const nativeCommands = {
  windows: generateVideoThumbnailWindows,
  macos: generateVideoThumbnailMacos,
  linux: generateVideoThumbnailLinux,
} satisfies Record<NativeSystem, unknown>;

// A host's media URLs are its media root followed by the encoded path, so the URL it
// makes of the empty path shows where the root lies ("/" for the desktop host's own
// scheme, "/media/" for the browser host).
function mediaUrlForm(host: Pick<Host, 'mediaUrl'>, base: string): MediaUrlForm {
  try {
    return { base, mount: new URL(host.mediaUrl(''), base).pathname || '/' };
  } catch {
    return { base };
  }
}

/** The cache's reach into this page and its host; the host's thumbnails go out through `limiter`. */
export function hostThumbnailServices(host: Pick<Host, 'invoke' | 'mediaUrl'>, win: Window, limiter: RequestLimiter): ThumbnailServices {
  const platform = thumbnailPlatform(browserPlatformReport());
  let form: MediaUrlForm | undefined;
  return {
    platform: () => platform,
    generateNative: (system, filePath, signal) => limiter.send((sent) => nativeCommands[system](host, filePath, sent), signal),
    filePath: (mediaUrl) => filePathFromMediaUrl(mediaUrl, (form ??= mediaUrlForm(host, win.document.baseURI))),
    grabFrame: (mediaUrl, done) => grabFrame(mediaUrl, documentGrabEnvironment(win.document), done),
    logError: (line) => console.error(line),
  };
}
