// The canvas against a plain React Flow 12 page on the same generated playlists, side by
// side in one headless Chromium, several runs each:
//   1. 500 items, 600 edges: from the playlist reaching the page to every node and edge
//      drawn (the frame after the DOM holds them all, visible, has been painted);
//   2. dragging one node among 500: time per drag step, from the pointer move to the end
//      of the frame it is drawn in (median of each run);
//   3. 2,000 items: the same two figures, and the zoom the first fit chose.
// For the editor the clock starts when the answer of load_playlist_file reaches the page,
// so its figure also holds the two frames the loading screen stays up; for the plain page
// it starts when the page is handed the playlist text, which it parses itself.
//   node bench/ui/canvas_bench.mjs          (needs build/brivo-rezevi-web)
//   BRIVO_BENCH_RUNS=N changes the number of runs (default 5; 3 for 2,000 items)
//   BRIVO_BENCH_JSON=file also writes the canvas's figures there, for desktop_bench's table
import { rmSync, writeFileSync } from 'node:fs';

import { launchChromium, makePlayRoot, startWebHost, temporaryFolder } from '../../ui/e2e/support/harness.mjs';
import { installProbes, openProbedEditor, timedDragSteps } from './canvasProbe.mjs';
import { buildPlainFlowPage, routePlainFlowPage } from './plainFlowPage.mjs';
import { generatedPlaylist, mediaFiles } from './playlistData.mjs';

const RUNS = Number(process.env.BRIVO_BENCH_RUNS ?? 5);
const DRAG_STEPS = 40;
const PLAIN_ORIGIN = 'http://plain-flow.bench';

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

async function waitDrawn(page) {
  await page.waitForFunction(() => window.__bench.drawnAt !== null, null, { timeout: 180_000, polling: 50 });
  return page.evaluate(() => window.__bench.drawnAt);
}

/** The median time of a drag step on the element. */
async function dragSteps(page, element) {
  const samples = await timedDragSteps(page, element, DRAG_STEPS);
  await page.mouse.up();
  return median(samples);
}

const frameSettle = (page) => page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 600)));

async function editorDrag(page, id) {
  await page.evaluate((target) => window.brivoEditor.apply('focusItem', target, performance.now()), id);
  await frameSettle(page);
  const node = page.locator('.react-flow__node', { has: page.locator('.canvas-node__label', { hasText: new RegExp(`^${id.replace('.', '\\.')}$`) }) });
  const before = await page.evaluate((target) => window.brivoEditor.state().positions.get(target), id);
  const stepMs = await dragSteps(page, node);
  await frameSettle(page);
  const after = await page.evaluate((target) => window.brivoEditor.state().positions.get(target), id);
  if (after.x === before.x && after.y === before.y) throw new Error('the dragged node did not move');
  return stepMs;
}

async function openPlain(browser, playlistText, size, nodeCount, edgeCount) {
  const page = await browser.context.newPage();
  await page.addInitScript(installProbes);
  await page.goto(`${PLAIN_ORIGIN}/`);
  await page.waitForFunction(() => window.plainFlow);
  await page.evaluate(
    ([text, width, height, nodes, edges]) => {
      window.__bench.watch(nodes, edges, performance.now());
      window.plainFlow.render(text, width, height);
    },
    [playlistText, size.width, size.height, nodeCount, edgeCount],
  );
  const ms = await waitDrawn(page);
  return { page, ms };
}

async function plainDrag(page, id) {
  await page.evaluate((target) => window.plainFlow.centreOn(target), id);
  await frameSettle(page);
  return dragSteps(page, page.locator(`.react-flow__node[data-id="${id}"]`));
}

const fmt = (values) => {
  const mid = median(values);
  return `${mid.toFixed(1).padStart(8)} ms  [${Math.min(...values).toFixed(1)}–${Math.max(...values).toFixed(1)}]`;
};

function report(title, ours, plain) {
  const ratio = median(ours) / median(plain);
  console.log(`  ${title}`);
  console.log(`    canvas            ${fmt(ours)}`);
  console.log(`    plain React Flow  ${fmt(plain)}`);
  console.log(`    canvas / plain    ${ratio.toFixed(2).padStart(8)}`);
}

async function measure(browser, host, count, runs) {
  const playlist = generatedPlaylist(count);
  const text = JSON.stringify(playlist);
  const edgeCount = count + count / 5;
  const root = makePlayRoot(mediaFiles(playlist), text);
  const dragged = playlist.playlist[3].id;
  const open = { ours: [], plain: [] };
  const drag = { ours: [], plain: [] };
  let fitZoom = null;
  try {
    for (let run = 0; run < runs; run++) {
      const ours = await openProbedEditor(browser, host, root);
      open.ours.push(ours.ms);
      const size = await ours.page.locator('.canvas-panel__dropzone').evaluate((el) => ({ width: el.clientWidth, height: el.clientHeight }));
      fitZoom = await ours.page.evaluate(() => new DOMMatrix(getComputedStyle(document.querySelector('.react-flow__viewport')).transform).a);
      drag.ours.push(await editorDrag(ours.page, dragged));
      await ours.page.close();

      const plain = await openPlain(browser, text, size, count, edgeCount);
      open.plain.push(plain.ms);
      drag.plain.push(await plainDrag(plain.page, dragged));
      await plain.page.close();
    }
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
  console.log(`${count} items, ${edgeCount} edges, ${runs} runs (median [min–max])`);
  report('open: playlist to every node and edge drawn', open.ours, open.plain);
  report(`drag: per step among ${count} (median of ${DRAG_STEPS} steps per run)`, drag.ours, drag.plain);
  console.log(`  first fit of the canvas chose zoom ${fitZoom}`);
  return { [`open ${count}`]: open.ours, [`drag ${count}`]: drag.ours };
}

const pageDir = temporaryFolder('brivo-bench-plain-flow-');
await buildPlainFlowPage(pageDir);
const host = await startWebHost();
const browser = await launchChromium();
try {
  await routePlainFlowPage(browser.context, PLAIN_ORIGIN, pageDir);
  const figures = { ...(await measure(browser, host, 500, RUNS)), ...(await measure(browser, host, 2000, Math.min(RUNS, 3))) };
  if (process.env.BRIVO_BENCH_JSON) writeFileSync(process.env.BRIVO_BENCH_JSON, JSON.stringify(figures));
} finally {
  await browser.close();
  await host.stop();
  rmSync(pageDir, { recursive: true, force: true });
}
