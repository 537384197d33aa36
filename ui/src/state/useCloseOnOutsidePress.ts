import { useEffect } from 'react';

/** While `open`, a press anywhere outside the element calls `close` (menus and popovers). */
export function useCloseOnOutsidePress(ref: React.RefObject<HTMLElement | null>, open: boolean, close: () => void): void {
  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (!ref.current?.contains(event.target as Node)) close();
    };
    document.addEventListener('mousedown', onPress, true);
    return () => document.removeEventListener('mousedown', onPress, true);
  }, [ref, open, close]);
}
