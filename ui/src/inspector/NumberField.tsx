import { useEffect, useRef } from 'react';

import type { Int } from '../playlist/types';
import type { NumberEntry } from './numberEntry';
import { numberEntryValue, numberFieldText, steppedValue } from './numberEntry';

interface NumberFieldProps {
  /** The stored value; null for items whose values differ, shown empty with the placeholder. */
  value: Int | null;
  placeholder?: string;
  entry: NumberEntry;
  label: string;
  wide?: boolean;
  readonly onStore: (value: number) => void;
  readonly onBlur?: () => void;
  /** Takes the keyboard when it first shows, its text selected, so typing replaces it. */
  readonly focusWhenShown?: boolean;
}

/**
 * A number field that stores on every keystroke, through the number-entry rule, and so
 * always shows what is stored. A plain text box rather than the browser's number input:
 * that one filters pasted text on its own ("0x10" becomes 10) and hides the text it
 * rejects, so the rule could not give a non-number its fallback.
 */
export function NumberField({ value, placeholder, entry, label, wide = false, onStore, onBlur, focusWhenShown = false }: NumberFieldProps) {
  const field = useRef<HTMLInputElement>(null);
  const focusAtFirst = useRef(focusWhenShown);
  useEffect(() => {
    if (!focusAtFirst.current) return;
    field.current?.focus();
    field.current?.select();
  }, []);
  return (
    <input
      ref={field}
      type="text"
      inputMode="numeric"
      role="spinbutton"
      aria-label={label}
      aria-valuemin={entry.min}
      aria-valuemax={entry.max}
      aria-valuenow={value === null ? undefined : Number(value)}
      className={`text-field inspector-field__number${wide ? ' inspector-field__number--wide' : ''}`}
      value={value === null ? '' : numberFieldText(value)}
      placeholder={placeholder}
      spellCheck={false}
      autoComplete="off"
      onChange={(event) => onStore(numberEntryValue(event.target.value, entry))}
      onKeyDown={(event) => {
        if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return;
        event.preventDefault();
        // Differing values have no one value to step from.
        if (value === null) return;
        onStore(steppedValue(value, event.key === 'ArrowUp' ? 1 : -1, entry));
      }}
      onBlur={onBlur}
    />
  );
}
