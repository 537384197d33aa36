import { memo, useCallback, useRef, useState } from 'react';

import { ShownName } from '../names/ShownName';
import { shownName } from '../names/nameText';
import { useEditorStore } from '../editor/useEditor';
import { useActionStatus } from '../state/action';
import { useDismiss } from '../state/useDismiss';
import type { EditorAction, EditorActions } from './editorActions';

const MENUS = ['File', 'Edit', 'View', 'Help'] as const;
type MenuName = (typeof MENUS)[number];

interface MenuBarProps {
  // Already without the open play-root, each path once.
  recentPlayRoots: readonly string[];
  actions: EditorActions;
}

// Drawn again only when its props change, never for an edit of the document; each entry
// follows its own action's status.
export const MenuBar = memo(function MenuBar({ recentPlayRoots, actions }: MenuBarProps) {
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
  const item = (action: EditorAction) => <MenuEntry key={action.label} action={action} choose={choose} />;

  const dropdown = (menu: MenuName) => {
    switch (menu) {
      case 'File':
        return (
          <>
            {item(actions.openPlayRoot)}
            {item(actions.save)}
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
            {item(actions.exit)}
          </>
        );
      case 'Edit':
        return (
          <>
            {item(actions.selectAll)}
            {item(actions.linkInOrder)}
            {item(actions.linkInOrderAsLoop)}
            <div className="menu-bar__separator" />
            {item(actions.duplicate)}
            {item(actions.delete)}
            {item(actions.deleteKeepingChain)}
          </>
        );
      case 'View':
        return (
          <>
            {item(actions.zoomToFit)}
            {item(actions.tidyLayout)}
            {item(actions.toggleOverview)}
            {item(actions.simulatePlayback)}
          </>
        );
      case 'Help':
        return item(actions.about);
    }
  };

  return (
    <div className="menu-bar" ref={bar}>
      {MENUS.map((menu) => (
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

// An entry that cannot be chosen now is shown so and ignores clicks; a toggle shows
// whether it is on by a check mark.
function MenuEntry({ action, choose }: { action: EditorAction; choose: (run: () => void) => () => void }) {
  const { enabled, checked } = useActionStatus(useEditorStore(), action);
  const toggle = checked !== undefined;
  return (
    <button
      type="button"
      className="menu-bar__item"
      role={toggle ? 'menuitemcheckbox' : undefined}
      aria-checked={checked}
      disabled={!enabled}
      onClick={choose(action.run)}
    >
      {checked ? '✓ ' : ''}
      {action.label}
    </button>
  );
}
