// The Windows host's bridge script (kept beside the host, which injects it) run against a
// stand-in for the web view's message channel, with the adapter the page builds on it.
import { readFileSync } from 'node:fs';
import { runInNewContext } from 'node:vm';
import { describe, expect, it } from 'vitest';
import { createHost } from './host';
import { CLOSE_REQUESTED_EVENT } from './protocol';
import { createWebView2Adapter, webView2Bridge } from './webView2Adapter';

const bridgeScript = readFileSync(
  new URL('../../../backend/host/win32/webview2_bridge.js', import.meta.url),
  'utf8',
);

function bridgedWindow() {
  const channel = new EventTarget();
  const posted: unknown[] = [];
  const win = Object.assign(new EventTarget(), {
    chrome: {
      webview: {
        postMessage: (message: unknown) => posted.push(message),
        addEventListener: (type: string, listener: EventListener) => channel.addEventListener(type, listener),
      },
    },
  });
  runInNewContext(bridgeScript, { window: win, Event });
  const hostPosts = (data: unknown) => channel.dispatchEvent(Object.assign(new Event('message'), { data }));
  return { win: win as unknown as Window, posted, hostPosts };
}

describe('the WebView2 bridge and adapter', () => {
  it('carries requests as text with an id and settles each with its own answer, in any order', async () => {
    const { win, posted, hostPosts } = bridgedWindow();
    const bridge = webView2Bridge(win);
    expect(bridge).toBeDefined();
    const host = createHost(createWebView2Adapter(bridge!), win);
    const version = host.version();
    const scan = host.invoke('scan_play_root', { playRoot: 'C:\\plays' });
    expect(posted).toEqual([
      { id: 1, request: '{"host":"version"}' },
      { id: 2, request: '{"command":"scan_play_root","args":{"playRoot":"C:\\\\plays"}}' },
    ]);
    hostPosts({ id: 2, answer: '{"err":"gone"}' });
    hostPosts({ id: 1, answer: '{"ok":"0.1.0"}' });
    await expect(version).resolves.toBe('0.1.0');
    await expect(scan).rejects.toBe('gone');
  });

  it('turns the host close notice into the page close event, and builds media URLs on the page origin', () => {
    const { win, hostPosts } = bridgedWindow();
    let heard = 0;
    win.addEventListener(CLOSE_REQUESTED_EVENT, () => (heard += 1));
    hostPosts({ event: 'close-requested' });
    hostPosts({ id: 99, answer: '{"ok":null}' }); // nobody waits for it: ignored
    expect(heard).toBe(1);
    expect(createWebView2Adapter(webView2Bridge(win)!).mediaUrl('C:\\plays\\videos/a b.mp4')).toBe(
      'https://brivo.example/media/C%3A%5Cplays%5Cvideos%2Fa%20b.mp4',
    );
  });
});
