// Work on many items at once, in one headless Chromium, measured side by side run by run
// so that both figures of a pair meet the same machine load:
//   1. "Link in order" on 2,000 selected items (Select all through the Edit menu, then
//      Link in order): from the click that sets it off to the end of the frame that shows
//      the links, in ms, in frames of 16.7 ms, and as a ratio to two frames plus the live
//      check, which is timed alone on the same playlist in the same page (goal <= 1).
//      Twice: on items without a `next`, and on items whose `next` it replaces, where it
//      asks first and the clock starts at the OK. Select all is timed the same way.
//   2. dropping 500 library files on the canvas in one drop against opening a playlist of
//      the same 500 items: from the drop (from the playlist's answer reaching the page) to
//      the end of the frame in which every node and edge in view is drawn (goal <= 1.5x).
// The drop is a synthetic drop event carrying the library's payload for several files; a
// build whose canvas places one item per drop places only the first, and the bench says so.
//   node bench/ui/group_bench.mjs           (needs build/brivo-rezevi-web)
//   or cmake --build build --target group_bench
//   BRIVO_BENCH_RUNS=N changes the number of runs (default 3)
//   BRIVO_BENCH_JSON=file also writes the per-run figures there
import { rmSync, writeFileSync } from 'node:fs';

import { launchChromium, makePlayRoot, openPlayRootPage, playlistText } from '../../ui/e2e/support/harness.mjs';
import { installCanvasInViewCheck } from './canvasInView.mjs';
import { installProbes, watchPlaylistAnswer } from './canvasProbe.mjs';
import { generatedPlaylist, mediaFiles } from './playlistData.mjs';

const RUNS = Number(process.env.BRIVO_BENCH_RUNS ?? 3);
const LINKED = 2000;
const DROPPED = 500;
const FRAME_MS = 1000 / 60;
const LIVE_CHECK_SAMPLES = 15;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

// In the page, before the UI loads. `arm(what, selector)` starts the clock at the next
// click on an element matching `selector` (again at each later one: the last click before
// the change is the one the author waits after, such as the OK of a question); `start(what)`
// starts it now. Either way the first animation frame that finds the change stops it at
// the end of that frame, as the edit probe does.
function installGroupProbe() {
  const changes = {
    document: (before) => window.brivoEditor.state().document !== before.document,
    selection: (before) => window.brivoEditor.state().selectedIds !== before.selectedIds,
    // New nodes in the document, and everything in view drawn.
    placed: (before) =>
      window.brivoEditor.state().document.playlist.length > before.document.playlist.length && window.brivoCanvasInView(),
  };
  const probe = { armed: null, ms: null };
  const watch = () => {
    const armed = probe.armed;
    const tick = () => {
      if (probe.armed !== armed) return;
      if (armed.startedAt === null || !changes[armed.what](armed.before)) {
        requestAnimationFrame(tick);
        return;
      }
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        probe.ms = performance.now() - armed.startedAt;
        probe.armed = null;
      };
      channel.port2.postMessage(null);
    };
    requestAnimationFrame(tick);
  };
  probe.arm = (what, selector) => {
    probe.ms = null;
    probe.armed = { what, selector, before: window.brivoEditor.state(), startedAt: null };
    watch();
  };
  probe.start = (what) => {
    probe.arm(what, null);
    probe.armed.startedAt = performance.now();
  };
  document.addEventListener(
    'click',
    (event) => {
      const armed = probe.armed;
      if (armed?.selector && event.target instanceof Element && event.target.closest(armed.selector)) armed.startedAt = event.timeStamp;
    },
    true,
  );
  window.__groupProbe = probe;
}

const CHOICE = '.menu-bar__dropdown button, .host-message-box button';

async function waitMeasured(page) {
  await page.waitForFunction(() => window.__groupProbe.ms !== null, null, { timeout: 180_000, polling: 50 });
  return page.evaluate(() => window.__groupProbe.ms);
}

async function settle(page) {
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 400)));
}

/** Chooses an Edit menu entry the way an author does, answering OK to a question it asks. */
async function chooseFromEdit(page, label, what) {
  await page.locator('.menu-bar__label', { hasText: /^Edit$/ }).click();
  const entry = page.locator('.menu-bar__dropdown button', { hasText: new RegExp(`^${label}$`) });
  await entry.waitFor();
  await page.evaluate(([kind, selector]) => window.__groupProbe.arm(kind, selector), [what, CHOICE]);
  await entry.click();
  // Either the change shows, or a question comes first: it is answered OK.
  await page.waitForFunction(() => window.__groupProbe.ms !== null || document.querySelector('.host-message-box'), null, {
    timeout: 180_000,
    polling: 50,
  });
  const asked = (await page.locator('.host-message-box').count()) > 0;
  if (asked) await page.locator('.host-message-box').getByRole('button', { name: 'OK' }).click();
  return { ms: await waitMeasured(page), asked };
}

/** Items without a `next`, each with its serial trigger, laid out by the canvas. */
function unlinkedPlaylist(count) {
  const playlist = generatedPlaylist(count);
  for (const item of playlist.playlist) delete item.next;
  return playlist;
}

async function measureLink(browser, root) {
  const { page, done } = await openPlayRootPage(browser, root, {
    preparePage: async (p) => {
      await p.addInitScript(installCanvasInViewCheck);
      await p.addInitScript(installGroupProbe);
    },
  });
  try {
    await page.waitForFunction(() => window.brivoCanvasInView?.(), null, { timeout: 180_000, polling: 50 });
    await settle(page);
    const selectAll = await chooseFromEdit(page, 'Select all', 'selection');
    const selected = await page.evaluate(() => window.brivoEditor.state().selectedIds.size);
    if (selected !== LINKED) throw new Error(`Select all selected ${selected} of ${LINKED} items`);
    await settle(page);
    const link = await chooseFromEdit(page, 'Link in order', 'document');
    const linked = await page.evaluate(() => window.brivoEditor.state().document.playlist.filter((item) => item.next).length);
    if (linked < LINKED - 1) throw new Error(`Link in order linked ${linked} of ${LINKED} items`);
    await settle(page);
    // The live check alone, on the linked playlist the edit above had checked.
    const liveCheck = await page.evaluate((samples) => {
      const times = [];
      for (let i = 0; i < samples; i++) {
        const start = performance.now();
        window.brivoEditor.issues();
        times.push(performance.now() - start);
      }
      return times.sort((a, b) => a - b)[Math.floor(times.length / 2)];
    }, LIVE_CHECK_SAMPLES);
    return { selectAll: selectAll.ms, link: link.ms, asked: link.asked, liveCheck };
  } finally {
    await done();
  }
}

/** The payload the library puts on a drag of several files, in the library's order. */
const dropPayload = (files) => {
  const items = files.map((file) => ({ relativePath: file, kind: file.startsWith('images/') ? 'image' : 'video' }));
  return JSON.stringify({ ...items[0], items });
};

async function measureDrop(browser, root, files) {
  const { page, done } = await openPlayRootPage(browser, root, {
    preparePage: async (p) => {
      await p.addInitScript(installCanvasInViewCheck);
      await p.addInitScript(installGroupProbe);
    },
  });
  try {
    await page.locator('.canvas-panel__dropzone').waitFor();
    await page.waitForFunction(() => window.brivoEditor && !document.querySelector('.canvas-panel__loading'), null, { timeout: 60_000 });
    await settle(page);
    const area = await page.locator('.canvas-panel__dropzone').boundingBox();
    await page.evaluate(
      ({ x, y, payload }) => {
        const data = new DataTransfer();
        data.setData('application/brivo-item', payload);
        const target = document.elementFromPoint(x, y);
        const options = { bubbles: true, cancelable: true, clientX: x, clientY: y, dataTransfer: data };
        target.dispatchEvent(new DragEvent('dragenter', options));
        target.dispatchEvent(new DragEvent('dragover', options));
        window.__groupProbe.start('placed');
        target.dispatchEvent(new DragEvent('drop', options));
      },
      { x: area.x + 80, y: area.y + 80, payload: dropPayload(files) },
    );
    const ms = await waitMeasured(page);
    const placed = await page.evaluate(() => window.brivoEditor.state().document.playlist.length);
    return { ms, placed };
  } finally {
    await done();
  }
}

async function measureOpen(browser, root) {
  const { page, done } = await openPlayRootPage(browser, root, {
    preparePage: async (p) => {
      await p.addInitScript(installCanvasInViewCheck);
      await p.addInitScript(installProbes);
      await p.addInitScript(watchPlaylistAnswer);
    },
  });
  try {
    await page.waitForFunction(() => window.__bench.drawnAt !== null, null, { timeout: 180_000, polling: 50 });
    return page.evaluate(() => window.__bench.drawnAt);
  } finally {
    await done();
  }
}

const fmt = (values) => `${median(values).toFixed(1).padStart(8)} ms  [${Math.min(...values).toFixed(1)}–${Math.max(...values).toFixed(1)}]`;

const linkPlaylist = unlinkedPlaylist(LINKED);
const linkRoot = makePlayRoot(mediaFiles(linkPlaylist), JSON.stringify(linkPlaylist));
// Linked in the order they were made, which the canvas's layout does not follow row by
// row: Link in order replaces most of them.
const relinkPlaylist = generatedPlaylist(LINKED);
const relinkRoot = makePlayRoot(mediaFiles(relinkPlaylist), JSON.stringify(relinkPlaylist));
// The files to drop, videos and images in turn, and the playlist of the same 500 items
// that opening is measured with.
const dropFiles = Array.from({ length: DROPPED }, (_, i) => (i % 2 === 0 ? `images/drop${i}.png` : `videos/drop${i}.mp4`));
const dropRoot = makePlayRoot(dropFiles, playlistText('', []));
const openRoot = makePlayRoot(
  dropFiles,
  playlistText(
    'drop0.png',
    dropFiles.map((file) => ({
      type: file.startsWith('images/') ? 'image' : 'video',
      id: file.slice(file.indexOf('/') + 1),
      file,
      ...(file.startsWith('images/') ? { timeout: 5 } : {}),
      serial_triggers: [],
      time_triggers: [],
    })),
  ),
);

const browser = await launchChromium();
try {
  const runs = { selectAll: [], link: [], liveCheck: [], relink: [], relinkLiveCheck: [], drop: [], open: [] };
  let placed = DROPPED;
  for (let run = 0; run < RUNS; run++) {
    const link = await measureLink(browser, linkRoot);
    runs.selectAll.push(link.selectAll);
    runs.link.push(link.link);
    runs.liveCheck.push(link.liveCheck);
    if (link.asked) throw new Error('Link in order asked about items that had no next');
    const relink = await measureLink(browser, relinkRoot);
    if (!relink.asked) throw new Error('Link in order replaced set next values without asking');
    runs.relink.push(relink.link);
    runs.relinkLiveCheck.push(relink.liveCheck);
    const drop = await measureDrop(browser, dropRoot, dropFiles);
    runs.drop.push(drop.ms);
    placed = Math.min(placed, drop.placed);
    runs.open.push(await measureOpen(browser, openRoot));
  }
  if (process.env.BRIVO_BENCH_JSON) writeFileSync(process.env.BRIVO_BENCH_JSON, JSON.stringify(runs));

  console.log(`groups in Chromium, ${RUNS} runs (median [min–max])`);
  console.log(`  1. ${LINKED} items, chosen from the Edit menu, to the end of the frame that shows the result`);
  console.log(`    Select all                   ${fmt(runs.selectAll)}`);
  const linkFigures = (label, link, liveCheck) => {
    console.log(`    ${label.padEnd(29)}${fmt(link)}   ${(median(link) / FRAME_MS).toFixed(1)} frames`);
    console.log(`      live check alone           ${fmt(liveCheck)}`);
    const perRun = link.map((ms, run) => ms / (2 * FRAME_MS + liveCheck[run]));
    console.log(`      / (2 frames + check)     ${median(perRun).toFixed(2).padStart(8)}    [${Math.min(...perRun).toFixed(2)}–${Math.max(...perRun).toFixed(2)}]   goal <= 1`);
  };
  linkFigures('Link in order, no next set', runs.link, runs.liveCheck);
  linkFigures('Link in order, from its OK', runs.relink, runs.relinkLiveCheck);
  console.log(`  2. ${DROPPED} files, to the end of the frame with every node and edge in view drawn`);
  console.log(`    drop of ${DROPPED} at once          ${fmt(runs.drop)}`);
  console.log(`    open of ${DROPPED} items            ${fmt(runs.open)}`);
  const ratios = runs.drop.map((ms, run) => ms / runs.open[run]);
  console.log(`    drop / open                  ${median(ratios).toFixed(2).padStart(8)}    [${Math.min(...ratios).toFixed(2)}–${Math.max(...ratios).toFixed(2)}]   goal <= 1.5`);
  if (placed < DROPPED) console.log(`    NOTE: this build's canvas placed ${placed} of the ${DROPPED} dropped files: it has no drop of several files yet`);
} finally {
  await browser.close();
  for (const root of [linkRoot, relinkRoot, dropRoot, openRoot]) rmSync(root, { recursive: true, force: true });
}
