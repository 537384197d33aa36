// The canvas benchmarks' in-page probes, shared by the Chromium runner (as init scripts)
// and the desktop runner (as script texts run through WebDriver), so both windows are
// measured by the very same code.
import { installCanvasInViewCheck } from './canvasInView.mjs';

// Watches, once per frame, for every node and edge to be in the document and visible, then
// notes the end of the next frame (the complete one is painted by then), and samples drag
// steps.
export function installProbes() {
  window.__bench = {
    drawnAt: null,
    watch(nodeCount, edgeCount, start) {
      let complete = false;
      const tick = () => {
        if (complete) {
          window.__bench.drawnAt = performance.now() - start;
          return;
        }
        const nodes = document.querySelectorAll('.react-flow__node');
        complete =
          nodes.length === nodeCount &&
          document.querySelectorAll('.react-flow__edge, .canvas-edge').length === edgeCount &&
          !document.querySelector('.canvas-panel__loading') &&
          [...nodes].every((node) => node.style.visibility !== 'hidden');
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    },
    // The editor draws only what is in view: done when every node and edge in view is drawn.
    watchInView(start) {
      // The frame after the one that found it all: that one has been painted.
      const tick = () => {
        if (window.brivoCanvasInView()) requestAnimationFrame(() => (window.__bench.drawnAt = performance.now() - start));
        else requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    },
    sampling: false,
    samples: [],
    parts: [],
  };
  window.addEventListener(
    'pointermove',
    (event) => {
      if (!window.__bench.sampling) return;
      const movedAt = event.timeStamp;
      requestAnimationFrame(() => {
        const frameAt = performance.now();
        // A message posted from the frame's callbacks is handled once the frame is drawn.
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          const end = performance.now();
          window.__bench.samples.push(end - movedAt);
          // Where the step went: until the frame started, and the frame itself.
          window.__bench.parts.push([frameAt - movedAt, end - frameAt]);
        };
        channel.port2.postMessage(null);
      });
    },
    true,
  );
}

// The editor in the browser host: the clock starts when the playlist's answer arrives.
export function watchPlaylistAnswer() {
  const realFetch = window.fetch;
  window.fetch = async (input, init) => {
    const response = await realFetch(input, init);
    if (typeof init?.body === 'string' && init.body.includes('"load_playlist_file"')) {
      window.__bench.watchInView(performance.now());
    }
    return response;
  };
  window.brivoTestHooks = true;
}

// The desktop window talks to its host through `window.brivoHost`, not fetch: the clock
// starts when the playlist's answer has arrived there. Run on the start screen, before the
// play-root opens.
export function watchHostPlaylistAnswer() {
  const host = window.brivoHost;
  const realInvoke = host.invoke;
  host.invoke = async (command, args) => {
    const answer = await realInvoke.call(host, command, args);
    if (command === 'load_playlist_file') window.__bench.watchInView(performance.now());
    return answer;
  };
  window.brivoTestHooks = true;
}

// The same probes as script texts, for a runner that cannot pass functions to the page.
export const CANVAS_PROBE_SCRIPT = `(${installProbes})();`;
export const CANVAS_IN_VIEW_SCRIPT = `(${installCanvasInViewCheck})();`;
export const HOST_PLAYLIST_ANSWER_SCRIPT = `(${watchHostPlaylistAnswer})();`;
