import { memo } from 'react';

import { nameSegments } from './nameText';
import type { NamedText } from './nameText';

function Segments({ text }: { text: string }) {
  const segments = nameSegments(text);
  if (segments.length === 1 && !segments[0]!.hidden) return text;
  return segments.map((segment, index) =>
    segment.hidden ? (
      <span key={index} className="shown-name__hidden">
        {segment.text}
      </span>
    ) : (
      segment.text
    ),
  );
}

/**
 * A name or id as it is: set apart from the text around it, so that it neither reorders
 * that text nor is reordered by it, with each invisible or reordering character drawn as
 * a marker.
 */
export const ShownName = memo(function ShownName({ text }: { text: string }) {
  return (
    <bdi className="shown-name">
      <Segments text={text} />
    </bdi>
  );
});

/** A text built around names: each name drawn as a `ShownName`, hidden characters in the rest as markers too. */
export const ShownText = memo(function ShownText({ text }: { text: NamedText }) {
  return text.map((part, index) =>
    typeof part === 'string' ? <Segments key={index} text={part} /> : <ShownName key={index} text={part.name} />,
  );
});
