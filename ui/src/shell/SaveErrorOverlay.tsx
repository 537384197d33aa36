import { issueMessageText } from '../editor/issueNames';
import { saveErrorsHeading } from '../editor/issueSummary';
import { ShownText } from '../names/ShownName';

export function SaveErrorOverlay({ errors, onDismiss }: { errors: readonly string[]; onDismiss: () => void }) {
  return (
    <div className="editor-shell__error-overlay">
      <div className="editor-shell__error-card" role="alert">
        <div className="editor-shell__error-title">{saveErrorsHeading(errors.length)}</div>
        <ul className="editor-shell__error-list">
          {errors.map((error, index) => (
            <li key={index}>
              <ShownText text={issueMessageText(error)} />
            </li>
          ))}
        </ul>
        <button type="button" className="error-card-button editor-shell__error-ok" onClick={onDismiss}>
          OK
        </button>
      </div>
    </div>
  );
}
