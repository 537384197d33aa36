import { createDesktopAdapter, desktopMessageHandler } from './desktopAdapter';
import { createHost } from './host';
import type { Host } from './host';
import { createWebAdapter } from './webAdapter';

export type { Host, CloseRequestedListener } from './host';
export type { MessageBoxRequest, MessageBoxButtons, MessageBoxKind } from './protocol';
export { HostContext, useHost } from './HostContext';

function endPage() {
  document.body.replaceChildren();
  document.documentElement.dataset.windowClosed = 'true';
  window.close();
}

/** Connects to whichever host runs the page; the page does this once, at start-up. */
export function connectHost(): Host {
  const handler = desktopMessageHandler(window);
  const adapter = handler ? createDesktopAdapter(handler) : createWebAdapter(window.location, document);
  return createHost(adapter, window, endPage);
}
