// Where an item's file lies on disk, for the back end's commands that read it.

function isAbsolute(path: string): boolean {
  return /^([/\\]|[A-Za-z]:[/\\])/.test(path);
}

/**
 * Where an item's file lies: the file itself when absolute, else the play-root, the
 * playlist's media_path and the file joined, as the player would look for it.
 */
export function mediaFilePath(playRoot: string, mediaPath: string, file: string): string {
  if (isAbsolute(file)) return file;
  const trim = (path: string) => path.replace(/[/\\]+$/, '');
  if (isAbsolute(mediaPath)) return `${trim(mediaPath)}/${file}`;
  const middle = mediaPath === '' || mediaPath === '.' ? [] : [trim(mediaPath)];
  return [trim(playRoot), ...middle, file].join('/');
}
