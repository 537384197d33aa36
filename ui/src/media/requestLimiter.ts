// The page keeps only a few media reads at the host at once: the host reads no more at a
// time than its media helpers allow, and every read it holds waiting is one a withdrawn
// view can no longer take back from this side.

/** How many media reads the page has at the host at once: the most helpers the back end runs. */
export const MEDIA_READS_AT_ONCE = 4;

export interface RequestLimiter {
  /**
   * Calls `send` once fewer than the limit are out, handing it `signal` to pass on to the
   * host. A request withdrawn while it waits here is never sent and rejects with the
   * signal's reason; one withdrawn after it went is the host's to drop.
   */
  send<T>(send: (signal: AbortSignal | undefined) => Promise<T>, signal?: AbortSignal): Promise<T>;
}

export function createRequestLimiter(limit: number): RequestLimiter {
  let out = 0;
  // In the order asked; each starts its request when its turn comes.
  const waiting: (() => void)[] = [];

  const next = () => {
    while (out < limit && waiting.length > 0) waiting.shift()!();
  };

  return {
    send<T>(send: (signal: AbortSignal | undefined) => Promise<T>, signal?: AbortSignal): Promise<T> {
      return new Promise<T>((resolve, reject) => {
        if (signal?.aborted) {
          reject(signal.reason);
          return;
        }
        const start = () => {
          signal?.removeEventListener('abort', withdraw);
          out += 1;
          let sent: Promise<T>;
          try {
            sent = send(signal);
          } catch (error) {
            sent = Promise.reject(error);
          }
          void sent.then(resolve, reject).finally(() => {
            out -= 1;
            next();
          });
        };
        const withdraw = () => {
          const at = waiting.indexOf(start);
          if (at >= 0) waiting.splice(at, 1);
          reject(signal!.reason);
        };
        signal?.addEventListener('abort', withdraw, { once: true });
        waiting.push(start);
        next();
      });
    },
  };
}
