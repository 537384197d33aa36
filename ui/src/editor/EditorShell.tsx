import type { Host } from '../host';
import type { OpenPlayRoot } from '../app/playRootTypes';

export interface EditorShellProps {
  host: Host;
  playRoot: OpenPlayRoot;
  recentPlayRoots: string[];
  openPlayRootByPath(path: string): Promise<void>;
  returnToStart(): void;
}

export function EditorShell({ playRoot }: EditorShellProps) {
  return (
    <div className="editor-shell" data-play-root={playRoot.path}>
      <div className="editor-shell__panels">
        <aside className="library-panel" />
        <main className="canvas-panel" />
        <aside className="inspector-panel" />
      </div>
    </div>
  );
}
