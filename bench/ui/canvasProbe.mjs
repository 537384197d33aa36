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
/**
 * A new page of the editor on `root`, chosen from the start screen, with the probes on:
 * the page, and the time from the playlist's answer to every node and edge in view drawn.
 */
export async function openProbedEditor(browser, host, root) {
  const page = await browser.context.newPage();
  await page.addInitScript(installCanvasInViewCheck);
  await page.addInitScript(installProbes);
  await page.addInitScript(watchPlaylistAnswer);
  await page.goto(host.url);
  await page.locator('.play-root-picker__card').waitFor();
  await host.pick({ path: root });
  await page.getByRole('button', { name: 'Choose play-root folder…' }).click();
  await page.waitForFunction(() => window.__bench.drawnAt !== null, null, { timeout: 180_000, polling: 50 });
  return { page, ms: await page.evaluate(() => window.__bench.drawnAt) };
}

export const CANVAS_PROBE_SCRIPT = `(${installProbes})();`;
export const CANVAS_IN_VIEW_SCRIPT = `(${installCanvasInViewCheck})();`;
export const HOST_PLAYLIST_ANSWER_SCRIPT = `(${watchHostPlaylistAnswer})();`;

/**
 * Presses on the element (its middle, 20 px below its top), moves past the toolkit's drag
 * threshold, then takes `steps` timed steps, each waited for until a frame has drawn it.
 * Answers each step's time from the probe; the button stays down, so the caller times or
 * simply makes the release.
 */
export async function timedDragSteps(page, element, steps) {
  const box = await element.boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + 20;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + 2, y + 2);
  await page.mouse.move(x + 4, y + 4);
  await page.evaluate(() => {
    window.__bench.samples = [];
    window.__bench.parts = [];
    window.__bench.sampling = true;
  });
  for (let step = 1; step <= steps; step++) {
    await page.mouse.move(x + 4 + step * 3, y + 4 + step * 2);
    await page.waitForFunction((n) => window.__bench.samples.length >= n, step, { polling: 'raf' });
  }
  return page.evaluate(() => {
    window.__bench.sampling = false;
    return window.__bench.samples;
  });
}
