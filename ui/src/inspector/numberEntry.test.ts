import { describe, expect, it } from 'vitest';

import {
  BYTE_ENTRY,
  ELAPSED_MS_ENTRY,
  TIMEOUT_ENTRY,
  VOLUME_ENTRY,
  numberEntryValue,
  numberFieldText,
  steppedValue,
} from './numberEntry';

const MAX = 9007199254740991;
const FIELDS = { byte: BYTE_ENTRY, volume: VOLUME_ENTRY, elapsed_ms: ELAPSED_MS_ENTRY, timeout: TIMEOUT_ENTRY };

describe('number entry', () => {
  it.each([
    // Clearing a field reads as 0, then the lower bound applies.
    ['', 'byte', 0],
    ['', 'volume', 0],
    ['', 'timeout', 1],
    ['   ', 'elapsed_ms', 0],
    // No number at all: the field's fallback.
    ['abc', 'byte', 0],
    ['abc', 'volume', 100],
    ['∞', 'timeout', 5],
    ['NaN', 'volume', 100],
    ['-', 'volume', 100],
    ['.', 'timeout', 5],
    ['1,5', 'volume', 100],
    ['12px', 'byte', 0],
    ['e3', 'volume', 100],
    // Rounded to the nearest integer, halves upward, then clamped.
    ['300', 'byte', 255],
    ['2.5', 'byte', 3],
    ['2.4', 'byte', 2],
    ['2.4999999999999999999', 'byte', 2],
    ['0.5', 'byte', 1],
    ['-0.5', 'byte', 0],
    ['-7', 'byte', 0],
    ['0.4', 'timeout', 1],
    ['101', 'volume', 100],
    // Pasted texts.
    ['1e3', 'byte', 255],
    ['1e3', 'elapsed_ms', 1000],
    ['1.5E+1', 'volume', 15],
    ['25e-1', 'byte', 3],
    ['  42 ', 'byte', 42],
    ['\u00a042\n', 'volume', 42],
    ['+42', 'volume', 42],
    ['.5', 'byte', 1],
    ['5.', 'byte', 5],
    ['007', 'byte', 7],
    ['-0', 'byte', 0],
    ['-0', 'timeout', 1],
    ['0x10', 'byte', 16],
    ['0X1f4', 'elapsed_ms', 500],
    ['-0x10', 'byte', 0],
    ['0x', 'byte', 0],
    ['Infinity', 'elapsed_ms', MAX],
    ['-Infinity', 'timeout', 1],
    ['12345678901234567890', 'elapsed_ms', MAX],
    ['12345678901234567890', 'byte', 255],
    ['-12345678901234567890', 'elapsed_ms', 0],
    ['1e999999999', 'elapsed_ms', MAX],
    ['1e-999999999', 'byte', 0],
    // The largest exact integer is the top of elapsed_ms and timeout, exactly.
    ['9007199254740991', 'elapsed_ms', MAX],
    ['9007199254740990', 'elapsed_ms', 9007199254740990],
    ['9007199254740990.5', 'elapsed_ms', MAX],
    ['9007199254740989.4', 'timeout', 9007199254740989],
    ['9007199254740992', 'elapsed_ms', MAX],
  ] as const)('%j in a %s field stores %s', (text, field, expected) => {
    const value = numberEntryValue(text, FIELDS[field]);
    expect(Object.is(value, expected)).toBe(true);
  });

  it('shows stored integers digit for digit, beyond 2^53 and below zero too', () => {
    expect(numberFieldText(9223372036854775807n)).toBe('9223372036854775807');
    expect(numberFieldText(-9223372036854775808n)).toBe('-9223372036854775808');
    expect(numberFieldText(9007199254740991)).toBe('9007199254740991');
    expect(numberFieldText(-0)).toBe('0');
  });

  it.each([
    [5, 1, BYTE_ENTRY, 6],
    [255, 1, BYTE_ENTRY, 255],
    [0, -1, BYTE_ENTRY, 0],
    [1, -1, TIMEOUT_ENTRY, 1],
    [300, -1, VOLUME_ENTRY, 100],
    [9223372036854775807n, -1, ELAPSED_MS_ENTRY, MAX],
    [-9223372036854775808n, 1, ELAPSED_MS_ENTRY, 0],
  ] as const)('a step from %s by %i gives %s', (stored, direction, entry, expected) => {
    expect(steppedValue(stored, direction, entry)).toBe(expected);
  });
});
