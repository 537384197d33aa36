// Issue messages name ids and files inside fixed words. The messages stay plain texts,
// the same as the back end's save check sends, so the names are found again by the
// templates that wrote them, for drawing each name set apart from the words around it.
import type { NamedText } from '../names/nameText';
import type { Int } from '../playlist/types';
import { issueMessages } from './liveCheck';

// Stand-ins that no message holds: private-use characters of the last plane.
const NAME = '\u{10fffd}';
const NUMBER = '\u{10fffc}';

interface Template {
  readonly pattern: RegExp;
  /** For each group of the pattern, whether it holds a name (else a number). */
  readonly names: readonly boolean[];
}

function template(text: string): Template {
  const names: boolean[] = [];
  let source = '';
  for (const character of text) {
    if (character === NAME) {
      names.push(true);
      source += '([^]*)';
    } else if (character === NUMBER) {
      names.push(false);
      source += '(-?\\d+)';
    } else {
      source += character.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    }
  }
  return { pattern: new RegExp(`^${source}$`, 'du'), names };
}

const TEMPLATES: readonly Template[] = [
  template(issueMessages.duplicateId(NAME)),
  template(issueMessages.startUnresolved(NAME)),
  template(issueMessages.missingFile(NAME, NAME)),
  template(issueMessages.missingReversedFile(NAME, NAME)),
  template(issueMessages.repeatedReceive(NAME, NUMBER as unknown as Int)),
];

/**
 * An issue message with the names it holds marked, for drawing; a message that no
 * template wrote (a disk failure, a text of the back end's own) comes back as one text.
 */
export function issueMessageText(message: string): NamedText {
  for (const { pattern, names } of TEMPLATES) {
    const indices = pattern.exec(message)?.indices;
    if (!indices) continue;
    const parts: (string | { name: string })[] = [];
    let at = 0;
    names.forEach((isName, group) => {
      const [start, end] = indices[group + 1]!;
      if (!isName) return;
      if (start > at) parts.push(message.slice(at, start));
      parts.push({ name: message.slice(start, end) });
      at = end;
    });
    if (at < message.length) parts.push(message.slice(at));
    return parts;
  }
  return [message];
}
