import { CHANGED_BY_ANOTHER_PROGRAM_TEXT, KEEP_MINE_LABEL, RELOAD_LABEL } from '../editor/diskFollow';

// Above the canvas while playlist.brv on disk is not the version the editor holds.
export function DiskChangedBar({ onReload, onKeepMine }: { onReload: () => void; onKeepMine: () => void }) {
  return (
    <div className="editor-shell__disk-changed" role="alert">
      <span className="editor-shell__disk-changed-text">{CHANGED_BY_ANOTHER_PROGRAM_TEXT}</span>
      <button type="button" className="editor-shell__disk-changed-button" onClick={onReload}>
        {RELOAD_LABEL}
      </button>
      <button type="button" className="editor-shell__disk-changed-button" onClick={onKeepMine}>
        {KEEP_MINE_LABEL}
      </button>
    </div>
  );
}
