import type { Host } from './host';

/**
 * The media URL of a file named relative to the play-root (a library entry's path or an
 * item's `file`). The two are joined with "/" whatever the system: the media service takes
 * both slashes as separators, and the thumbnail service reads the path back from the URL.
 */
export function playRootMediaUrl(host: Pick<Host, 'mediaUrl'>, playRoot: string, file: string): string {
  return host.mediaUrl(`${playRoot}/${file}`);
}
