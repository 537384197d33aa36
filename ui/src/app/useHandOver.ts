import { useEffect, useEffectEvent } from 'react';

// Calls `handOver` in the second display frame after `pending` is set, so the screen that
// shows while it waits is painted at least once before the next one is built. A newer
// value cancels the frames of the older one and starts the wait again.
export function useHandOver<T>(pending: T | null, handOver: (value: T) => void): void {
  // `handOver` may be a fresh function on every render; only the pending value restarts the wait.
  const handOverNow = useEffectEvent(handOver);
  useEffect(() => {
    if (pending === null) return;
    let second = 0;
    const first = requestAnimationFrame(() => {
      second = requestAnimationFrame(() => {
        // Benchmarks time the editor's first drawing from here.
        performance.mark('brivo:hand-over');
        handOverNow(pending);
      });
    });
    return () => {
      cancelAnimationFrame(first);
      cancelAnimationFrame(second);
    };
  }, [pending]);
}
