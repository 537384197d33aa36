// Dragging a whole selection against dragging one node, at 2,000 items in one headless
// Chromium: the canvas's keys select every item (Ctrl+A), then a selected node is dragged
// and all 2,000 follow it; the figure is the time per drag step, from the pointer move to
// the end of the frame it is drawn in (median of each run), beside the same figure for one
// unselected node dragged among the 2,000, the runs alternating.
// Beside them, how long the drop takes to be drawn, which for the whole selection is one
// editor step moving 2,000 items.
//   node bench/ui/selection_bench.mjs        (needs build/brivo-rezevi-web)
//   BRIVO_BENCH_RUNS=N changes the number of runs (default 3)
import { rmSync } from 'node:fs';

import { launchChromium, makePlayRoot, startWebHost } from '../../ui/e2e/support/harness.mjs';
import { openProbedEditor, timedDragSteps } from './canvasProbe.mjs';
import { generatedPlaylist, mediaFiles } from './playlistData.mjs';

const RUNS = Number(process.env.BRIVO_BENCH_RUNS ?? 3);
const COUNT = 2000;
const DRAG_STEPS = 40;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const settle = (page) => page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 600)));

/** Drags the node of `id` by DRAG_STEPS timed steps; the median step, and how many items moved. */
async function drag(page, id) {
  await settle(page);
  const node = page.locator('.react-flow__node', { has: page.locator('.canvas-node__label', { hasText: new RegExp(`^${id.replace('.', '\\.')}$`) }) });
  const before = await page.evaluate(() => Object.fromEntries(window.brivoEditor.state().positions));
  const samples = await timedDragSteps(page, node, DRAG_STEPS);
  // The drop: from letting go to the frame that shows the nodes where they were dropped.
  const released = performance.now();
  await page.mouse.up();
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const dropMs = performance.now() - released;
  await settle(page);
  const moved = await page.evaluate(
    (was) => [...window.brivoEditor.state().positions].filter(([key, at]) => was[key] && (was[key].x !== at.x || was[key].y !== at.y)).length,
    before,
  );
  return { ms: median(samples), moved, dropMs };
}

const fmt = (values) => `${median(values).toFixed(1).padStart(7)} ms  [${Math.min(...values).toFixed(1)}–${Math.max(...values).toFixed(1)}]`;

const playlist = generatedPlaylist(COUNT);
const root = makePlayRoot(mediaFiles(playlist), JSON.stringify(playlist));
const dragged = playlist.playlist[3].id;
const host = await startWebHost();
const browser = await launchChromium();
const one = [];
const all = [];
const drops = { one: [], all: [] };
try {
  for (let run = 0; run < RUNS; run++) {
    const { page } = await openProbedEditor(browser, host, root);
    // One node among 2,000, brought into view by the editor's own focus step, then deselected.
    await page.evaluate((target) => window.brivoEditor.apply('focusItem', target, performance.now()), dragged);
    await settle(page);
    await page.evaluate(() => window.brivoEditor.apply('select', null));
    const single = await drag(page, dragged);
    if (single.moved !== 1) throw new Error(`one node dragged, ${single.moved} moved`);
    one.push(single.ms);
    drops.one.push(single.dropMs);

    await page.locator('.canvas-panel__dropzone').focus();
    await page.keyboard.press('Control+a');
    await page.waitForFunction((n) => window.brivoEditor.state().selectedIds.size === n, COUNT);
    const group = await drag(page, dragged);
    if (group.moved !== COUNT) throw new Error(`the whole selection dragged, ${group.moved} moved`);
    all.push(group.ms);
    drops.all.push(group.dropMs);
    await page.close();
  }
} finally {
  await browser.close();
  await host.stop();
  rmSync(root, { recursive: true, force: true });
}
console.log(`${COUNT} items, ${RUNS} runs, per drag step (median of ${DRAG_STEPS} steps per run; median [min–max] of the runs)`);
console.log(`  one node among ${COUNT}        ${fmt(one)}`);
console.log(`  Select all, whole selection   ${fmt(all)}`);
console.log(`  selection / one node          ${(median(all) / median(one)).toFixed(2).padStart(7)}`);
console.log('the drop, from letting go to the second frame after (as seen from the test driver)');
console.log(`  one node                      ${fmt(drops.one)}`);
console.log(`  whole selection               ${fmt(drops.all)}`);
