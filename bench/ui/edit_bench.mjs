// An edit's cost against the playlist's size, in one headless Chromium: from the input
// event to the end of the next frame, with 2,000 items against 10, through the real inputs
//   (a) choosing another "Jump to" of a serial trigger in the inspector (one edge moves);
//   (b) typing into the inspector's elapsed_ms field of a time trigger, key by key.
// The two sizes alternate run by run, so both meet the same machine load.
//   node bench/ui/edit_bench.mjs        (needs build/brivo-rezevi-web)
//   BRIVO_BENCH_RUNS=N changes the number of runs per size (default 3)
//   BRIVO_BENCH_JSON=file also writes the per-run medians there, for desktop_bench's table
import { rmSync, writeFileSync } from 'node:fs';

import { launchChromium, makePlayRoot, openPlayRootPage } from '../../ui/e2e/support/harness.mjs';
import { EDIT_PROBE_SCRIPT, editPlaylist, median } from './editProbe.mjs';

const RUNS = Number(process.env.BRIVO_BENCH_RUNS ?? 3);
const SIZES = [10, 2000];
const CHOICES = 30;
// Each key makes a new number: 2, 25, 250, 2500 and so on, the field selected before each group.
const KEY_GROUPS = ['2500', '1750', '3125', '4000', '6250', '1500', '2750', '9000'];

async function measure(browser, root, count) {
  const { page, done } = await openPlayRootPage(browser, root);
  try {
    await page.locator('.canvas-panel__status-ok, .canvas-panel__status-bar').first().waitFor();
    await page.locator('.canvas-panel__loading').waitFor({ state: 'detached' });
    await page.evaluate(() => window.brivoEditor.apply('select', 'clip1.mp4'));
    await page.evaluate(EDIT_PROBE_SCRIPT);
    const settle = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const take = () => page.evaluate(async () => {
      while (window.__editProbe.pending > 0) await new Promise((r) => setTimeout(r, 5));
      return [window.__editProbe.samples.splice(0), window.__editProbe.parts.splice(0)];
    });

    const jumpTo = page.getByRole('combobox', { name: 'jump_to' }).first();
    // The pointer rests where an author's would: on the dropdown being chosen from, not left
    // over the canvas by the start screen's button (the typing below clicks its field too).
    await jumpTo.hover();
    await settle();
    await take();
    for (let i = 0; i < CHOICES; i++) {
      await jumpTo.selectOption(`clip${(i * 13 + 2) % count}.mp4`);
      await settle();
    }
    const [choose, chooseParts] = await take();

    const elapsed = page.getByRole('spinbutton', { name: 'elapsed_ms' }).first();
    await elapsed.click();
    await settle();
    await take();
    for (const group of KEY_GROUPS) {
      await elapsed.press('Control+a');
      for (const key of group) {
        await page.keyboard.press(key);
        await settle();
      }
    }
    const [type, typeParts] = await take();
    return { choose, type, chooseParts, typeParts };
  } finally {
    await done();
  }
}

const browser = await launchChromium();
const roots = new Map(
  SIZES.map((count) => {
    const playlist = editPlaylist(count);
    return [count, makePlayRoot(playlist.playlist.map((item) => item.file).concat('images/logo.png'), JSON.stringify(playlist))];
  }),
);
try {
  const runs = new Map(SIZES.map((count) => [count, []]));
  for (let run = 0; run < RUNS; run++) {
    for (const count of SIZES) runs.get(count).push(await measure(browser, roots.get(count), count));
  }
  if (process.env.BRIVO_BENCH_JSON) {
    const figures = {};
    for (const [count, perRun] of runs) {
      figures[`choose ${count}`] = perRun.map((run) => median(run.choose));
      figures[`type ${count}`] = perRun.map((run) => median(run.type));
      // Each run's median time until the frame started and of the frame itself.
      const split = (parts) => [median(parts.map((part) => part[0])), median(parts.map((part) => part[1]))];
      figures[`choose ${count} split`] = perRun.map((run) => split(run.chooseParts));
      figures[`type ${count} split`] = perRun.map((run) => split(run.typeParts));
    }
    writeFileSync(process.env.BRIVO_BENCH_JSON, JSON.stringify(figures));
  }
  console.log(`edit -> next frame painted, Chromium; medians of ${CHOICES} choices / ${KEY_GROUPS.join('').length} keys per run, ${RUNS} runs`);
  for (const [label, field] of [
    ['(a) jump_to chosen (edge moves)', 'choose'],
    ['(b) elapsed_ms typed, key by key', 'type'],
  ]) {
    const perRun = (count) => runs.get(count).map((figures) => median(figures[field]));
    const small = perRun(SIZES[0]);
    const large = perRun(SIZES[1]);
    const spread = (values) => `${Math.min(...values).toFixed(1)}–${Math.max(...values).toFixed(1)}`;
    console.log(
      `  ${label.padEnd(34)} ${SIZES[0]} items ${median(small).toFixed(1).padStart(6)} ms [${spread(small)}]` +
        `   ${SIZES[1]} items ${median(large).toFixed(1).padStart(6)} ms [${spread(large)}]` +
        `   ratio ${(median(large) / median(small)).toFixed(2)}x   goal <= 1.2x and <= 16.7 ms`,
    );
  }
} finally {
  await browser.close();
  for (const root of roots.values()) rmSync(root, { recursive: true, force: true });
}
