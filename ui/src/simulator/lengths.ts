// Which video lengths a run needs, and how the lengths read from the files and those
// the author typed become the engine's table.
import { isVideo } from '../playlist/itemRules';
import type { PlaylistFile } from '../playlist/types';
import type { VideoLengths } from './engine';

/** The `file` of every video item, each once, in list order. */
export function videoFiles(doc: PlaylistFile): string[] {
  return [...new Set(doc.playlist.filter(isVideo).map((item) => item.file))];
}

/** Lengths read from the files, by `file`: milliseconds, or null when the file gave none. */
export type FileLengths = ReadonlyMap<string, number | null>;

/**
 * Videos whose file has been read, known length or not: the author may type a length for
 * each, since a file can state a length its player does not keep to.
 */
export function readVideoFiles(doc: PlaylistFile, probed: FileLengths): string[] {
  return videoFiles(doc).filter((file) => probed.has(file));
}

/**
 * The lengths a run plays with: typed by the author where typed, else read from the file
 * where known; anything left out takes the engine's default.
 */
export function runLengths(probed: FileLengths, typed: ReadonlyMap<string, number>): VideoLengths {
  const lengths = new Map<string, number>();
  for (const [file, ms] of probed) if (ms !== null) lengths.set(file, ms);
  for (const [file, ms] of typed) lengths.set(file, ms);
  return lengths;
}
