import { ShownName } from '../names/ShownName';

export function SummaryStrip({ playStart, isDirty }: { playStart: string; isDirty: boolean }) {
  return (
    <div className="summary-strip">
      <span className="summary-strip__start">
        <span className="summary-strip__label">start:</span>{' '}
        <span className="summary-strip__value">{playStart === '' ? '(not set)' : <ShownName text={playStart} />}</span>
      </span>
      {isDirty && (
        <span className="summary-strip__dirty" title="Unsaved changes">
          ● unsaved
        </span>
      )}
    </div>
  );
}
