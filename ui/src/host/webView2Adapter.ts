import type { HostAdapter } from './adapter';
import { createDesktopAdapter } from './desktopAdapter';
import type { ScriptMessageHandler } from './desktopAdapter';
import { WEBVIEW2_BRIDGE, WEBVIEW2_MEDIA_BASE } from './protocol';

type BridgedWindow = Window & { [WEBVIEW2_BRIDGE]?: ScriptMessageHandler };

// Present only in the Windows desktop host, whose script puts it there before the page runs
// (backend/host/win32/webview2_bridge.js).
export function webView2Bridge(win: Window): ScriptMessageHandler | undefined {
  return (win as BridgedWindow)[WEBVIEW2_BRIDGE];
}

// The same requests and answers as the WebKit host; only the road and the media origin differ.
export function createWebView2Adapter(bridge: ScriptMessageHandler): HostAdapter {
  return createDesktopAdapter(bridge, WEBVIEW2_MEDIA_BASE);
}
