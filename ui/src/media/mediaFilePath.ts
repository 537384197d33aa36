export interface MediaUrlForm {
  /** Where relative media URLs are resolved; without it only absolute URLs parse. */
  readonly base?: string;
  /**
   * The URL path under which the host serves media, ending in "/". The encoded file path
   * follows it; a media URL whose path lies elsewhere names no file.
   */
  readonly mount?: string;
}

/**
 * The absolute file path inside a media URL, or null when the URL holds none.
 * The path is one percent-encoded segment, so a Windows path comes back as
 * written (C:\plays\lobby/videos/intro.mp4) and a POSIX one with its single leading slash.
 */
export function filePathFromMediaUrl(mediaUrl: string, { base, mount = '/' }: MediaUrlForm = {}): string | null {
  let urlPath: string;
  try {
    urlPath = new URL(mediaUrl, base).pathname;
  } catch {
    return null;
  }
  if (!urlPath.startsWith(mount)) return null;
  let path: string;
  try {
    path = decodeURIComponent(`/${urlPath.slice(mount.length)}`);
  } catch {
    return null;
  }
  // An encoded POSIX path gives "//home/…": the URL's own slash and the path's.
  if (path.startsWith('//')) path = path.slice(1);
  // "/C:…": the URL's slash in front of a Windows drive.
  if (/^\/[A-Za-z]:/.test(path)) path = path.slice(1);
  return path;
}
