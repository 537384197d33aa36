import { useState } from 'react';

/**
 * `build(previous)` whenever one of `inputs` changes by identity, handed the last result so
 * that records which did not change can keep their identity. The last result is kept as
 * state, never written during a render that may be thrown away.
 */
export function useRebuilt<T>(build: (previous: T) => T, inputs: readonly unknown[], empty: T): T {
  const [last, setLast] = useState(() => ({ inputs, value: build(empty) }));
  if (last.inputs.length === inputs.length && last.inputs.every((input, at) => Object.is(input, inputs[at]))) {
    return last.value;
  }
  const value = build(last.value);
  setLast({ inputs, value });
  return value;
}
