import { memo } from 'react';

import { shownName } from '../names/nameText';

export interface DropdownOption {
  readonly value: string;
  readonly label: string;
}

interface DropdownProps {
  options: readonly DropdownOption[];
  /** The stored value; undefined shows the first option. */
  stored: string | undefined;
  label: string;
  readonly onChoose: (value: string) => void;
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
 * by base name, a deleted item, a file missing from the scan) shows as the first option
 * and stays stored. That is done with a hidden extra option carrying the first option's
 * label, so that choosing the real first option is still a change the author can make.
 */
export function Dropdown({ options, stored, label, onChoose }: DropdownProps) {
  const matched = stored === undefined || options.some((option) => option.value === stored);
  const marker = matched ? undefined : unmatchedMarker(options);
  const shown = stored === undefined ? options[0]?.value : matched ? stored : marker;
  return (
    <select
      className="text-field inspector-field__select"
      aria-label={label}
      value={shown ?? ''}
      onChange={(event) => {
        const chosen = options[event.target.selectedIndex];
        if (chosen) onChoose(chosen.value);
      }}
    >
      <OptionList options={options} />
      {marker !== undefined && (
        <option value={marker} hidden disabled>
          {shownName(options[0]?.label ?? '')}
        </option>
      )}
    </select>
  );
}
