import { describe, expect, it } from 'vitest';

import { isolatedName, nameSegments, shownName, shownText } from './nameText';

describe('shownName', () => {
  it.each([
    ['a plain name stays as it is', 'intro.mp4', 'intro.mp4'],
    ['letters of other scripts stay', 'Übersicht שלום مرحبا 東京.png', 'Übersicht שלום مرحبا 東京.png'],
    ['a right-to-left override shows where it stands', '\u202ecod.exe.mp4', '⟨U+202E⟩cod.exe.mp4'],
    [
      'every bidirectional control shows',
      'a\u200eb\u200fc\u061cd\u202ae\u202bf\u202cg\u202dh\u2066i\u2067j\u2068k\u2069',
      'a⟨U+200E⟩b⟨U+200F⟩c⟨U+061C⟩d⟨U+202A⟩e⟨U+202B⟩f⟨U+202C⟩g⟨U+202D⟩h⟨U+2066⟩i⟨U+2067⟩j⟨U+2068⟩k⟨U+2069⟩',
    ],
    ['controls and separators show', 'a\tb\nc\u0000d\u007fe\u0085f\u2028g', 'a⟨U+0009⟩b⟨U+000A⟩c⟨U+0000⟩d⟨U+007F⟩e⟨U+0085⟩f⟨U+2028⟩g'],
    ['invisible format characters show', 'in\u200btro\u00ad\ufeff\u2060', 'in⟨U+200B⟩tro⟨U+00AD⟩⟨U+FEFF⟩⟨U+2060⟩'],
    ['a joiner between plain letters shows', 'intro\u200d', 'intro⟨U+200D⟩'],
    ['joiners inside a Persian word and an emoji sequence stay', 'می\u200cخواهم 👩\u200d💻', 'می\u200cخواهم 👩\u200d💻'],
    ['tag characters show', 'a\u{e0041}\u{e0042}', 'a⟨U+E0041⟩⟨U+E0042⟩'],
    ['a subdivision flag keeps its tags', '🏴\u{e0067}\u{e0062}\u{e0065}\u{e006e}\u{e0067}\u{e007f}', '🏴\u{e0067}\u{e0062}\u{e0065}\u{e006e}\u{e0067}\u{e007f}'],
    ['variation selectors stay', '❤\ufe0f', '❤\ufe0f'],
    ['a lone surrogate shows', 'a\ud800b', 'a⟨U+D800⟩b'],
  ])('%s', (_case, name, shown) => {
    expect(shownName(name)).toBe(shown);
  });

  it('marks which segments are markers', () => {
    expect(nameSegments('\u202ecod.exe.mp4')).toEqual([
      { text: '⟨U+202E⟩', hidden: true },
      { text: 'cod.exe.mp4', hidden: false },
    ]);
  });
});

it('isolates a name for a sentence in plain text', () => {
  expect(`Delete "${isolatedName('\u202eab')}"?`).toBe('Delete "\u2068⟨U+202E⟩ab\u2069"?');
});

it('copies a named text as it is shown', () => {
  expect(shownText(['00:01.000  started "', { name: 'a\u202eb' }, '"'])).toBe('00:01.000  started "a⟨U+202E⟩b"');
});
