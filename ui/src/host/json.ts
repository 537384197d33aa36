// JSON text to and from the host, keeping every integer exact. The playlist file may hold
// any 64-bit integer (a hand-edited file, or Infinity read as the largest one); JSON.parse
// would round those beyond 2^53, and saving would then write a different value or be
// refused. Such integers become bigints here and are written back digit for digit.

const MAYBE_UNSAFE = /\d{16}/;

// A string, or an integer part of 16 digits or more (a shorter one is always exact) with
// whatever fraction or exponent follows it. The regular expression engine walks the text
// far faster than a loop over its characters: the answer of a large playlist's load is
// half a megabyte.
const STRING_OR_LONG_NUMBER = /"(?:[^"\\]|\\.)*"|(?<![\d.eE+-])-?\d{16,}[\d.eE+-]*/g;
const INTEGER = /^-?\d+$/;

// Every integer literal outside strings that a double cannot hold, by position.
function unsafeIntegers(text: string): { start: number; end: number }[] {
  const found: { start: number; end: number }[] = [];
  for (const { 0: token, index: start } of text.matchAll(STRING_OR_LONG_NUMBER)) {
    if (token[0] !== '"' && INTEGER.test(token) && !Number.isSafeInteger(Number(token))) {
      found.push({ start, end: start + token.length });
    }
  }
  return found;
}

export function parseJson(text: string): unknown {
  if (!MAYBE_UNSAFE.test(text)) return JSON.parse(text);
  const unsafe = unsafeIntegers(text);
  if (unsafe.length === 0) return JSON.parse(text);
  // Each such literal travels through JSON.parse as a marked string; the mark carries a
  // random part so that no text of the document can pass for one.
  const mark = `\u0000${Math.random().toString(36).slice(2)}:`;
  let marked = '';
  let last = 0;
  for (const { start, end } of unsafe) {
    marked += `${text.slice(last, start)}"${JSON.stringify(mark).slice(1, -1)}${text.slice(start, end)}"`;
    last = end;
  }
  marked += text.slice(last);
  return JSON.parse(marked, (_key, value: unknown) =>
    typeof value === 'string' && value.startsWith(mark) ? BigInt(value.slice(mark.length)) : value,
  );
}

export function stringifyJson(value: unknown): string {
  const mark = `\u0000${Math.random().toString(36).slice(2)}:`;
  let sawBigint = false;
  const text = JSON.stringify(value, (_key, item: unknown) => {
    if (typeof item !== 'bigint') return item;
    sawBigint = true;
    return `${mark}${item.toString()}`;
  });
  if (!sawBigint) return text;
  const quotedMark = JSON.stringify(mark).slice(0, -1);
  return text.split(quotedMark).map((piece, index) => (index === 0 ? piece : piece.replace('"', ''))).join('');
}
