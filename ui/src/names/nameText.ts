// Names and ids come from whoever named the files or wrote the playlist. A right-to-left
// override in a file name reorders everything after it, so a video can pass for a
// document; a zero-width space makes two different ids look alike. Wherever the UI draws
// a name it shows such characters as a visible marker and keeps the name from reordering
// the text around it.

/** A stretch of a name: text to draw as it is, or the marker that stands for one hidden character. */
export interface NameSegment {
  readonly text: string;
  readonly hidden: boolean;
}

// Characters that draw nothing or reorder what is around them: controls (C0, DEL, C1),
// the bidirectional formatting characters, the line and paragraph separators, the other
// invisible format characters of Unicode's default-ignorable set, and lone surrogates.
// Variation selectors are left out: they only choose a glyph's form.
const HIDDEN_RANGES: readonly (readonly [number, number])[] = [
  [0x0000, 0x001f],
  [0x007f, 0x009f],
  [0x00ad, 0x00ad],
  [0x034f, 0x034f],
  [0x061c, 0x061c],
  [0x115f, 0x1160],
  [0x17b4, 0x17b5],
  [0x180e, 0x180e],
  [0x200b, 0x200f],
  [0x2028, 0x202e],
  [0x2060, 0x206f],
  [0x3164, 0x3164],
  [0xd800, 0xdfff],
  [0xfeff, 0xfeff],
  [0xffa0, 0xffa0],
  [0xfff9, 0xfffb],
  [0x1bca0, 0x1bca3],
  [0x1d173, 0x1d17a],
  [0xe0000, 0xe00ff],
  [0xe01f0, 0xe0fff],
];

function isHidden(code: number): boolean {
  return HIDDEN_RANGES.some(([low, high]) => code >= low && code <= high);
}

// Whether a name may hold any of them, unit by unit: most names hold none and need no
// closer look. A character beyond the first plane comes as surrogates, which send it to
// the closer look.
function mayHide(text: string): boolean {
  for (let at = 0; at < text.length; at++) {
    const unit = text.charCodeAt(at);
    if (unit < 0x20 || (unit >= 0x7f && isHidden(unit))) return true;
  }
  return false;
}

// Joiners shape Arabic, Persian and Indic words and build emoji sequences; between two
// characters beyond ASCII they stay. Elsewhere they only hide a difference.
const ZWNJ = 0x200c;
const ZWJ = 0x200d;
const BLACK_FLAG = 0x1f3f4;
const CANCEL_TAG = 0xe007f;

function isTag(code: number): boolean {
  return code >= 0xe0000 && code <= 0xe007f;
}

/** The marker that stands in for a hidden character: ⟨U+202E⟩. */
export function hiddenMarker(code: number): string {
  return `⟨U+${code.toString(16).toUpperCase().padStart(4, '0')}⟩`;
}

// Code points, with a lone surrogate as its own unit.
function codePoints(text: string): number[] {
  const points: number[] = [];
  for (const character of text) points.push(character.codePointAt(0)!);
  return points;
}

function isVisibleBeyondAscii(code: number | undefined): boolean {
  return code !== undefined && code >= 0x80 && !isHidden(code);
}

// A run of tag characters after a black flag, ended by the cancel tag, spells a
// subdivision flag (England, Scotland, Wales); anywhere else tags are hidden text.
function flagTagRunEnd(points: readonly number[], at: number): number {
  if (points[at - 1] !== BLACK_FLAG) return at;
  let end = at;
  while (end < points.length && isTag(points[end]!) && points[end] !== CANCEL_TAG) end++;
  return points[end] === CANCEL_TAG ? end + 1 : at;
}

/** The name cut into what draws as it is and a marker for each hidden character. */
export function nameSegments(text: string): NameSegment[] {
  if (!mayHide(text)) return [{ text, hidden: false }];
  const points = codePoints(text);
  const segments: NameSegment[] = [];
  let plain = '';
  const hide = (code: number) => {
    if (plain !== '') segments.push({ text: plain, hidden: false });
    plain = '';
    segments.push({ text: hiddenMarker(code), hidden: true });
  };
  for (let at = 0; at < points.length; at++) {
    const code = points[at]!;
    if (code === ZWJ || code === ZWNJ) {
      if (isVisibleBeyondAscii(points[at - 1]) && isVisibleBeyondAscii(points[at + 1])) plain += String.fromCodePoint(code);
      else hide(code);
    } else if (isTag(code)) {
      const end = flagTagRunEnd(points, at);
      if (end === at) {
        hide(code);
      } else {
        plain += String.fromCodePoint(...points.slice(at, end));
        at = end - 1;
      }
    } else if (isHidden(code)) {
      hide(code);
    } else {
      plain += String.fromCodePoint(code);
    }
  }
  if (plain !== '') segments.push({ text: plain, hidden: false });
  return segments;
}

/** The name with each hidden character written as its marker: what the author sees, as text. */
export function shownName(text: string): string {
  return nameSegments(text)
    .map((segment) => segment.text)
    .join('');
}

const FIRST_STRONG_ISOLATE = '\u2068';
const POP_DIRECTIONAL_ISOLATE = '\u2069';

/**
 * The shown name set apart from the text around it, for a sentence on a surface that
 * takes plain text only (a message box): the isolate characters do there what an
 * isolating element does in the page. A name that stands alone (a tooltip, an option)
 * needs only `shownName`.
 */
export function isolatedName(text: string): string {
  return FIRST_STRONG_ISOLATE + shownName(text) + POP_DIRECTIONAL_ISOLATE;
}

/** A text built around names: fixed words and the names that fill it, kept apart so that each name can be drawn as one. */
export type NamedText = readonly (string | { readonly name: string })[];

/** The named text as the author sees it, for copying: names in their shown form. */
export function shownText(text: NamedText): string {
  return text.map((part) => (typeof part === 'string' ? shownName(part) : shownName(part.name))).join('');
}

/** The named text with its names exactly as they are. */
export function plainText(text: NamedText): string {
  return text.map((part) => (typeof part === 'string' ? part : part.name)).join('');
}
