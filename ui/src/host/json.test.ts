import { describe, expect, it } from 'vitest';

import { parseJson, stringifyJson } from './json';

describe('exact integers across the host channel', () => {
  it.each([
    ['{"volume":9223372036854775807}', { volume: 9223372036854775807n }],
    ['{"v":-9223372036854775808,"w":9007199254740993}', { v: -9223372036854775808n, w: 9007199254740993n }],
    ['{"safe":9007199254740991,"f":1.5e300,"neg":-12}', { safe: 9007199254740991, f: 1.5e300, neg: -12 }],
    // Digits inside strings, escaped quotes included, are text and stay text.
    ['{"id":"clip 12345678901234567 \\" 98765432109876543210"}', { id: 'clip 12345678901234567 " 98765432109876543210' }],
    ['[12345678901234567890, "x", 1.2345678901234567]', [12345678901234567890n, 'x', 1.2345678901234567]],
    // Long digit runs in a fraction or an exponent belong to a number a double reads.
    ['[9223372036854775807, 0.12345678901234567890, -1.5e-12345678901234567, 12345678901234567890.5]', [9223372036854775807n, Number('0.12345678901234567890'), -0, Number('12345678901234567890.5')]],
  ])('reads %s', (text, value) => {
    expect(parseJson(text)).toEqual(value);
  });

  it.each([
    '{"ok":{"play_start":"a","playlist":[{"volume":9223372036854775807,"time_triggers":[{"elapsed_ms":-9223372036854775808,"send":7}]}]}}',
    '{"ok":"\\u0000 9223372036854775807"}',
    '{"ok":[1,2,3]}',
  ])('writes back what it read, digit for digit: %s', (text) => {
    expect(stringifyJson(parseJson(text))).toBe(text);
  });

  it('writes plain values as JSON.stringify does', () => {
    const value = { command: 'save', args: { n: 5, s: 'a"b', list: [null, true] } };
    expect(stringifyJson(value)).toBe(JSON.stringify(value));
  });
});
