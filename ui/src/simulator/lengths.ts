// Which video lengths a run needs, where the files lie on disk, and how the lengths
// read from the files and those the author typed become the engine's table.
import { isVideo } from '../playlist/itemRules';
import type { PlaylistFile } from '../playlist/types';
import type { VideoLengths } from './engine';

/** The `file` of every video item, each once, in list order. */
export function videoFiles(doc: PlaylistFile): string[] {
  return [...new Set(doc.playlist.filter(isVideo).map((item) => item.file))];
}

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

/** A length read from a file: milliseconds, or null when the file gave none. */
export type ProbedLengths = ReadonlyMap<string, number | null>;

/** Videos whose length could not be read, so the author may type one. */
export function unknownVideoFiles(doc: PlaylistFile, probed: ProbedLengths): string[] {
  return videoFiles(doc).filter((file) => probed.has(file) && probed.get(file) === null);
}

/**
 * The lengths a run plays with: read from the file where known, else typed by the
 * author; anything left out takes the engine's default.
 */
export function runLengths(probed: ProbedLengths, typed: ReadonlyMap<string, number>): VideoLengths {
  const lengths = new Map<string, number>(typed);
  for (const [file, ms] of probed) if (ms !== null) lengths.set(file, ms);
  return lengths;
}
