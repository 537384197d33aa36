import { createDesktopAdapter, desktopMessageHandler } from './desktopAdapter';
import { createHost } from './host';
import type { Host } from './host';
import { createWebAdapter } from './webAdapter';

export type { Host, CloseRequestedListener } from './host';
export type { MessageBoxRequest, MessageBoxButtons, MessageBoxKind } from './protocol';

function endPage() {
  document.body.replaceChildren();
  document.documentElement.dataset.windowClosed = 'true';
  window.close();
}

function connect(): Host {
  const handler = desktopMessageHandler(window);
  const adapter = handler ? createDesktopAdapter(handler) : createWebAdapter(window.location, document);
  return createHost(adapter, window, endPage);
}

let current: Host | undefined;

// The one connection to whichever host runs the page, made on first use.
export function host(): Host {
  current ??= connect();
  return current;
}

export function invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T> {
  return host().invoke<T>(command, args);
}

export function mediaUrl(path: string): string {
  return host().mediaUrl(path);
}
