import { createDesktopAdapter, desktopMessageHandler } from './desktopAdapter';
import { createHost } from './host';
import type { Host } from './host';
import { createWebAdapter } from './webAdapter';
import { createWebView2Adapter, webView2Bridge } from './webView2Adapter';

export type { Host, CloseRequestedListener } from './host';
export type { MessageBoxRequest, MessageBoxButtons, MessageBoxKind } from './protocol';
export { HostContext, useHost } from './HostContext';

// A browser lets a page close only a tab that a script opened, so the tab usually stays:
// it says so instead of going blank.
function endPage() {
  const note = document.createElement('p');
  note.className = 'page-closed';
  note.textContent = 'You can close this tab.';
  document.body.replaceChildren(note);
  document.documentElement.dataset.windowClosed = 'true';
  window.close();
}

/** Connects to whichever host runs the page; the page does this once, at start-up. */
export function connectHost(): Host {
  const handler = desktopMessageHandler(window);
  const bridge = webView2Bridge(window);
  const adapter = handler
    ? createDesktopAdapter(handler)
    : bridge
      ? createWebView2Adapter(bridge)
      : createWebAdapter(window.location, document);
  return createHost(adapter, window, endPage);
}
