import { DEFAULT_IMAGE_TIMEOUT_S } from '../playlist/itemRules';
import type { Int } from '../playlist/types';

/** What a number field accepts and what it gives for a text that is no number. */
export interface NumberEntry {
  readonly min: number;
  readonly max: number;
  readonly fallback: number;
}

const LARGEST_EXACT = Number.MAX_SAFE_INTEGER; // 2^53 - 1

export const BYTE_ENTRY: NumberEntry = { min: 0, max: 255, fallback: 0 };
export const VOLUME_ENTRY: NumberEntry = { min: 0, max: 100, fallback: 100 };
export const ELAPSED_MS_ENTRY: NumberEntry = { min: 0, max: LARGEST_EXACT, fallback: 0 };
export const TIMEOUT_ENTRY: NumberEntry = { min: 1, max: LARGEST_EXACT, fallback: DEFAULT_IMAGE_TIMEOUT_S };

// A field takes the numbers the playlist file itself takes (JSON5): decimals with an
// optional fraction and exponent, hexadecimal integers and Infinity, signed or not,
// with blanks around them as a paste often brings.
const DECIMAL = /^([+-]?)(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d+))?$/;
const HEXADECIMAL = /^([+-]?)0[xX]([0-9a-fA-F]+)$/;
const INFINITY = /^([+-]?)Infinity$/;

type Reading = { kind: 'none' } | { kind: 'infinite'; negative: boolean } | { kind: 'integer'; value: bigint };

// floor(a / b) for b > 0; BigInt division truncates towards zero.
function floorDiv(a: bigint, b: bigint): bigint {
  const q = a / b;
  return a % b !== 0n && a < 0n ? q - 1n : q;
}

// The text's value rounded to the nearest integer, halves upward, computed exactly: a
// double would turn 2.4999999999999999999 into 2.5 and round it the wrong way.
function read(text: string): Reading {
  const trimmed = text.trim();
  const infinite = INFINITY.exec(trimmed);
  if (infinite) return { kind: 'infinite', negative: infinite[1] === '-' };
  const hex = HEXADECIMAL.exec(trimmed);
  if (hex) {
    const magnitude = BigInt(`0x${hex[2]}`);
    return { kind: 'integer', value: hex[1] === '-' ? -magnitude : magnitude };
  }
  const decimal = DECIMAL.exec(trimmed);
  if (!decimal) return { kind: 'none' };
  const [, sign, whole = '', fraction = '', exponentText = '0'] = decimal;
  if (whole === '' && fraction === '') return trimmed === '' ? { kind: 'integer', value: 0n } : { kind: 'none' };
  const negative = sign === '-';
  const digits = `${whole}${fraction}`.replace(/^0+/, '');
  if (digits === '') return { kind: 'integer', value: 0n };
  // value = digits × 10^scale
  const scale = Number(exponentText) - fraction.length;
  const magnitudeDigits = digits.length + scale; // digits before the decimal point
  // Beyond any bound a field has; saves building a number with millions of digits.
  if (magnitudeDigits > 20) return { kind: 'infinite', negative };
  // Below 0.01: rounds to zero whatever the sign.
  if (magnitudeDigits < -1) return { kind: 'integer', value: 0n };
  const mantissa = BigInt(negative ? `-${digits}` : digits);
  if (scale >= 0) return { kind: 'integer', value: mantissa * 10n ** BigInt(scale) };
  const divisor = 10n ** BigInt(-scale);
  return { kind: 'integer', value: floorDiv(2n * mantissa + divisor, 2n * divisor) };
}

/**
 * The value a number field stores for the text the author typed or pasted: an empty
 * text reads as 0, a text that is no number gives the fallback, anything else is
 * rounded to the nearest integer (halves upward) and clamped into the bounds.
 */
export function numberEntryValue(text: string, entry: NumberEntry): number {
  const reading = read(text);
  if (reading.kind === 'none') return entry.fallback;
  if (reading.kind === 'infinite') return reading.negative ? entry.min : entry.max;
  if (reading.value < BigInt(entry.min)) return entry.min;
  if (reading.value > BigInt(entry.max)) return entry.max;
  return Number(reading.value); // never -0: a bigint has no sign of zero
}

/** The text a field shows for a stored integer, digit for digit, whatever its size. */
export function numberFieldText(value: Int): string {
  return typeof value === 'bigint' ? value.toString() : Object.is(value, -0) ? '0' : String(value);
}

/** The value one press of a step arrow stores: one up or down, then the same rule. */
export function steppedValue(stored: Int, direction: 1 | -1, entry: NumberEntry): number {
  const from = typeof stored === 'bigint' ? stored : BigInt(Math.round(stored));
  return numberEntryValue((from + BigInt(direction)).toString(), entry);
}
