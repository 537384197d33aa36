import { memo, useMemo, useState } from 'react';

import { shownName } from '../names/nameText';

export interface DropdownOption {
  readonly value: string;
  readonly label: string;
}

/** How a stored value no option carries shows; `warn` draws the box in the warning colour. */
export interface UnmatchedLabel {
  readonly label: string;
  readonly warn: boolean;
}

interface DropdownProps {
  options: readonly DropdownOption[];
  /** The stored value; undefined shows the first option. */
  stored: string | undefined;
  label: string;
  readonly onChoose: (value: string) => void;
  /**
   * Given, a list of more than FILTER_FROM choices gets a filter box, which matches an
   * option's label or the text this answers for its value (an item's file name). Asked
   * once per filtering, so that it may read the document as it is then.
   */
  readonly filterTextOf?: () => (value: string) => string;
  /**
   * Given, a stored value no option carries shows as itself, with the label this gives
   * it, instead of as the first option.
   */
  readonly describeUnmatched?: (stored: string) => UnmatchedLabel;
}

/** Lists with more choices than this, besides the first option, get a filter box. */
export const FILTER_FROM = 20;

/**
 * The options a filter text leaves: the first one and the stored value always, so that
 * both stay reachable, and the others whose label or extra text holds the text, in order.
 */
export function filteredOptions(
  options: readonly DropdownOption[],
  query: string,
  stored: string | undefined,
  textOf: (value: string) => string,
): readonly DropdownOption[] {
  const needle = query.trim().toLocaleLowerCase();
  if (needle === '') return options;
  const holds = (text: string) => text.toLocaleLowerCase().includes(needle);
  return options.filter((option, at) => at === 0 || option.value === stored || holds(option.label) || holds(textOf(option.value)));
}

// Its own component, so that a list of every item's id, which stays while items are
// edited, is not compared option by option on each keystroke.
// An option holds plain text only, so its name shows its hidden characters as text.
const OptionList = memo(function OptionList({ options }: { options: readonly DropdownOption[] }) {
  return options.map((option, index) => (
    <option key={index} value={option.value}>
      {shownName(option.label)}
    </option>
  ));
});

// A value no option carries: the stored value matched nothing.
function unmatchedMarker(options: readonly DropdownOption[]): string {
  let marker = '\u0000';
  while (options.some((option) => option.value === marker)) marker += '\u0000';
  return marker;
}

/**
 * A dropdown over the stored value. A stored value that matches no option (a reference
 * by base name, a deleted item, a file missing from the scan) stays stored and shows as
 * an extra option after the others, which cannot be chosen: with the label
 * `describeUnmatched` gives it, or else hidden and carrying the first option's label, so
 * that choosing the real first option is still a change the author can make.
 */
export function Dropdown({ options, stored, label, onChoose, filterTextOf, describeUnmatched }: DropdownProps) {
  const [query, setQuery] = useState('');
  const filtering = filterTextOf !== undefined && options.length - 1 > FILTER_FROM;
  const listed = useMemo(
    () => (filtering && query.trim() !== '' ? filteredOptions(options, query, stored, filterTextOf()) : options),
    [filtering, query, options, stored, filterTextOf],
  );
  const matched = stored === undefined || options.some((option) => option.value === stored);
  const marker = matched ? undefined : unmatchedMarker(options);
  const shown = stored === undefined ? options[0]?.value : matched ? stored : marker;
  const described = marker !== undefined && stored !== undefined && describeUnmatched !== undefined ? describeUnmatched(stored) : null;
  const select = (
    <select
      className={`text-field inspector-field__select${described?.warn ? ' inspector-field__select--unmatched' : ''}`}
      aria-label={label}
      value={shown ?? ''}
      onChange={(event) => {
        const chosen = listed[event.target.selectedIndex];
        if (chosen) onChoose(chosen.value);
      }}
    >
      <OptionList options={listed} />
      {marker !== undefined &&
        (described ? (
          <option value={marker} disabled className="inspector-field__option--unmatched">
            {described.label}
          </option>
        ) : (
          <option value={marker} hidden disabled>
            {shownName(options[0]?.label ?? '')}
          </option>
        ))}
    </select>
  );
  if (!filtering) return select;
  return (
    <span className="inspector-dropdown">
      <input
        type="text"
        className="text-field inspector-dropdown__filter"
        aria-label={`${label} filter`}
        placeholder="filter…"
        title="Type part of an id or file name"
        value={query}
        spellCheck={false}
        autoComplete="off"
        onChange={(event) => setQuery(event.target.value)}
      />
      {select}
    </span>
  );
}
