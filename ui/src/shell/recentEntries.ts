/**
 * The recent play-roots the File menu offers: without the open one (exact text), and each
 * path once, at its newest place. A hand-edited settings file can list a path twice, and
 * two entries opening the same folder would only be noise.
 */
export function recentMenuEntries(recent: readonly string[], openPath: string): string[] {
  return [...new Set(recent)].filter((path) => path !== openPath);
}
