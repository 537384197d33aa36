import { memo, useCallback, useRef, useState } from 'react';

import { ShownName } from '../names/ShownName';
import { shownName } from '../names/nameText';
import { useDismiss } from '../state/useDismiss';

type MenuName = 'File' | 'View' | 'Help';

export interface MenuActions {
  readonly openPlayRoot: () => void;
  readonly openRecent: (path: string) => void;
  readonly save: () => void;
  readonly exit: () => void;
  readonly zoomToFit: () => void;
  readonly tidyLayout: () => void;
  readonly toggleOverview: () => void;
  readonly simulatePlayback: () => void;
  readonly about: () => void;
}

interface MenuBarProps {
  // Already without the open play-root, each path once.
  recentPlayRoots: readonly string[];
  actions: MenuActions;
  /** Whether the canvas shows its overview, for the entry's check mark. */
  overviewShown: boolean;
}

interface Entry {
  label: string;
  readonly run: () => void;
}

// Drawn again only when its props change, never for an edit of the document.
export const MenuBar = memo(function MenuBar({ recentPlayRoots, actions, overviewShown }: MenuBarProps) {
  const [open, setOpen] = useState<MenuName | null>(null);
  const bar = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setOpen(null), []);
  useDismiss(bar, open !== null, close);

  // The dropdown closes before the entry's action runs, so a message box it opens never
  // sits above an open menu.
  const choose = (run: () => void) => () => {
    close();
    run();
  };
  const item = ({ label, run }: Entry) => (
    <button key={label} type="button" className="menu-bar__item" onClick={choose(run)}>
      {label}
    </button>
  );

  const dropdown = (menu: MenuName) => {
    switch (menu) {
      case 'File':
        return (
          <>
            {item({ label: 'Open play-root…', run: actions.openPlayRoot })}
            {item({ label: 'Save', run: actions.save })}
            <div className="menu-bar__separator" />
            <div className="menu-bar__dropdown-header">Recent play-roots</div>
            {recentPlayRoots.length === 0 ? (
              <button type="button" className="menu-bar__item" disabled>
                No recent play-roots
              </button>
            ) : (
              recentPlayRoots.map((path) => (
                <button key={path} type="button" className="menu-bar__item" title={shownName(path)} onClick={choose(() => actions.openRecent(path))}>
                  <ShownName text={path} />
                </button>
              ))
            )}
            <div className="menu-bar__separator" />
            {item({ label: 'Exit', run: actions.exit })}
          </>
        );
      case 'View':
        return (
          <>
            {item({ label: 'Zoom to fit', run: actions.zoomToFit })}
            {item({ label: 'Tidy layout', run: actions.tidyLayout })}
            <button
              type="button"
              role="menuitemcheckbox"
              aria-checked={overviewShown}
              className="menu-bar__item"
              onClick={choose(actions.toggleOverview)}
            >
              {overviewShown ? '✓ ' : ''}Show overview
            </button>
            {item({ label: 'Simulate playback', run: actions.simulatePlayback })}
          </>
        );
      case 'Help':
        return item({ label: 'About', run: actions.about });
    }
  };

  return (
    <div className="menu-bar" ref={bar}>
      {(['File', 'View', 'Help'] as const).map((menu) => (
        <div key={menu} className="menu-bar__menu">
          <button
            type="button"
            className={`menu-bar__label${open === menu ? ' menu-bar__label--active' : ''}`}
            aria-expanded={open === menu}
            onClick={() => setOpen(open === menu ? null : menu)}
          >
            {menu}
          </button>
          {open === menu && (
            <div className="menu-bar__dropdown" role="menu">
              {dropdown(menu)}
            </div>
          )}
        </div>
      ))}
    </div>
  );
});
