import { useEffect } from 'react';

/**
 * While `open`, a press anywhere outside the element, or the Escape key, calls `close`
 * (menus and popovers). Escape is heard as it bubbles, so a message box above, which
 * takes Escape for itself, keeps it.
 */
export function useDismiss(ref: React.RefObject<HTMLElement | null>, open: boolean, close: () => void): void {
  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (!ref.current?.contains(event.target as Node)) close();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') close();
    };
    document.addEventListener('mousedown', onPress, true);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onPress, true);
      document.removeEventListener('keydown', onKey);
    };
  }, [ref, open, close]);
}
