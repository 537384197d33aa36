// How long each video file plays, read once per file for the life of the page and shared
// by every view that shows or uses it: selecting an item again, or starting the simulator
// after the inspector showed the item, reads nothing again.

/** Milliseconds, null when the file gives no length, 'reading' until it is known. */
export type VideoLength = number | null | 'reading';

export interface LengthCache {
  /** What is known of the file at `path` now; asks nothing. */
  readonly known: (path: string) => VideoLength;
  /** The file's length, read the first time it is asked for; never fails (a failure is null). */
  readonly read: (path: string) => Promise<number | null>;
  /** Told whenever a length becomes known. */
  readonly subscribe: (listener: () => void) => () => void;
}

export function createLengthCache(readLength: (path: string) => Promise<number | null>): LengthCache {
  const reads = new Map<string, Promise<number | null>>();
  const lengths = new Map<string, number | null>();
  const listeners = new Set<() => void>();

  return {
    known: (path) => (lengths.has(path) ? lengths.get(path)! : 'reading'),
    read(path) {
      let answer = reads.get(path);
      if (!answer) {
        let asked: Promise<number | null>;
        try {
          asked = readLength(path);
        } catch (error) {
          asked = Promise.reject(error);
        }
        answer = asked
          .then((ms) => (typeof ms === 'number' ? ms : null))
          .catch((): number | null => null)
          .then((ms) => {
            lengths.set(path, ms);
            for (const listener of [...listeners]) listener();
            return ms;
          });
        reads.set(path, answer);
      }
      return answer;
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}
