// Gives the page what the desktop adapter expects of a host (ui/src/host/webView2Adapter.ts):
// window.brivoWebView2.postMessage(text) resolves with the host's answer text. Requests
// travel as {id, request} over the web view's message channel; the host posts back
// {id, answer} or {event: "close-requested"}, which becomes the page's close event.
(() => {
  'use strict';
  const webview = window.chrome && window.chrome.webview;
  if (!webview || window.brivoWebView2) return;
  const pending = new Map();
  let next = 0;
  webview.addEventListener('message', (event) => {
    const data = event.data;
    if (typeof data !== 'object' || data === null) return;
    if (data.event === 'close-requested') {
      window.dispatchEvent(new Event('brivo:close-requested'));
      return;
    }
    const settle = pending.get(data.id);
    if (settle === undefined) return;
    pending.delete(data.id);
    settle(data.answer);
  });
  Object.defineProperty(window, 'brivoWebView2', {
    value: Object.freeze({
      postMessage(text) {
        return new Promise((resolve) => {
          next += 1;
          pending.set(next, resolve);
          webview.postMessage({ id: next, request: String(text) });
        });
      },
    }),
  });
})();
