// A big play-root end to end in Chromium: 20,000 media files (videos and images) and a
// 2,000-item playlist that places one file in ten. Times the author choosing the folder
// (the picker's answer reaching the page) to the editor fully drawn (library rows, every
// canvas node and edge in view, the status bar), split at the open sequence's commands:
//   validate   validate_play_root sent .. scan_play_root sent
//   scan       scan_play_root sent .. set_last_play_root sent (the scan's answer parsed)
//   remember   set_last_play_root sent .. register_play_root_asset_scope sent
//   grant      register_play_root_asset_scope sent .. load_playlist_file sent
//   load       load_playlist_file sent .. loading screen in the page
//   hand-over  loading screen in the page .. the editor starts building (two frames later)
//   first draw the editor starts building .. the frame with all of it has been drawn
// beside the same sequence for a two-file play-root (the floor: round trips and frames).
// It also watches the main thread: every task over 100 ms is listed with whether the
// loading screen was on the screen while it ran.
//   node bench/ui/big_root_bench.mjs [runs]      (needs build/brivo-rezevi-web)
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { join } from 'node:path';

import { launchChromium, startWebHost, temporaryFolder } from '../../ui/e2e/support/harness.mjs';
import { installCanvasInViewCheck } from './canvasInView.mjs';

const VIDEOS = 16_000;
const IMAGES = 4_000;
const ITEMS = 2_000;
const RUNS = Number(process.argv[2] ?? 5);
const GOAL_MS = 2000;
const BLOCK_MS = 100;

const pad = (n) => String(n).padStart(5, '0');
const videoName = (i) => `v${pad(i)} Hall ${i % 12} – take ${i % 7 === 0 ? 'Ü' : 'a'}.${i % 3 === 0 ? 'webm' : 'mp4'}`;
const imageName = (i) => `i${pad(i)} Case ${i % 30}.${i % 2 === 0 ? 'png' : 'jpg'}`;

// Items chained by `next` into one loop, four videos to one image; every fourth item also
// jumps on a serial byte, 25 items ahead or (every fortieth) across the loop, and every
// third video sends a byte after a second.
// A single item stands alone.
function bigPlaylist(videos, images, count) {
  const files = [];
  for (let k = 0, v = 0, i = 0; k < count; k++) {
    if (k % 5 === 4 && i < images) files.push(`images/${imageName(i++ * Math.floor(images / (count / 5)))}`);
    else files.push(`videos/${videoName(v++ * Math.floor(videos / ((count * 4) / 5)))}`);
  }
  const id = (k) => files[k % count].slice(files[k % count].indexOf('/') + 1);
  const items = files.map((file, k) => {
    const image = file.startsWith('images/');
    return {
      type: image ? 'image' : 'video',
      id: id(k),
      file,
      ...(image ? { timeout: 5 } : {}),
      ...(count > 1 ? { next: id(k + 1) } : {}),
      serial_triggers: count > 1 && k % 4 === 0 ? [{ receive: (k / 4) % 256, jump_to: id(k + (k % 40 === 0 ? Math.floor(count / 2) : 25)) }] : [],
      time_triggers: !image && k % 3 === 0 ? [{ elapsed_ms: 1000, send: k % 256 }] : [],
    };
  });
  return { play_start: id(0), media_path: '.', playlist: items };
}

function makePlayRoot({ videos, images, items }) {
  const root = temporaryFolder('brivo-bench-big-root-');
  mkdirSync(join(root, 'videos'));
  mkdirSync(join(root, 'images'));
  for (let i = 0; i < videos; i++) writeFileSync(join(root, 'videos', videoName(i)), i % 2 ? 'x' : '');
  for (let i = 0; i < images; i++) writeFileSync(join(root, 'images', imageName(i)), i % 2 ? 'x' : '');
  writeFileSync(join(root, 'playlist.brv'), JSON.stringify(bigPlaylist(videos, images, items), null, 2));
  return root;
}

// Installed before the page loads: notes every command call, the loading screen coming and
// going, the hand-over's mark, long tasks, and the first frame with the whole editor in it.
function pageProbes() {
  const calls = [];
  const realFetch = window.fetch;
  window.fetch = async (input, init) => {
    const call = { command: null, sentAt: performance.now(), answeredAt: null };
    try {
      call.command = JSON.parse(init?.body ?? 'null')?.command ?? null;
    } catch {
      // not a command
    }
    calls.push(call);
    const response = await realFetch(input, init);
    call.answeredAt = performance.now();
    return response;
  };
  window.brivoTestHooks = true;

  const longTasks = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) longTasks.push({ start: entry.startTime, duration: entry.duration });
  }).observe({ type: 'longtask', buffered: true });

  // The loading screen counts as showing from the end of the first frame that held it (it
  // has been painted) to the end of the first frame without it: until that frame is drawn,
  // the window still shows it, also while the editor that replaces it is laid out and painted.
  const loading = { insertedAt: null, paintedAt: null, removedAt: null, goneAt: null };
  new MutationObserver(() => {
    const present = !!document.querySelector('.loading-screen');
    if (present && loading.insertedAt === null) {
      loading.insertedAt = performance.now();
      requestAnimationFrame(() => setTimeout(() => (loading.paintedAt ??= performance.now())));
    } else if (!present && loading.insertedAt !== null && loading.removedAt === null) {
      loading.removedAt = performance.now();
      requestAnimationFrame(() => setTimeout(() => (loading.goneAt ??= performance.now())));
    }
  }).observe(document, { subtree: true, childList: true });

  // Everything that the editor's first view needs, found cheaply first; then every node
  // and edge that the canvas's rule puts in view (the ids name items one to one).
  const complete = () =>
    !document.querySelector('.loading-screen') &&
    !!window.brivoEditor &&
    !!document.querySelector('.library-panel__item') &&
    !!document.querySelector('.canvas-panel__status-bar')?.textContent &&
    // A circle of 2,000 nodes is fitted at the least zoom: the view may hold no node at all.
    window.brivoCanvasInView();
  const result = { drawnAt: null };
  // Checked once per frame; the frame after the one that found it all has been painted.
  const watch = () => {
    if (complete()) requestAnimationFrame(() => setTimeout(() => (result.drawnAt = performance.now())));
    else requestAnimationFrame(watch);
  };
  requestAnimationFrame(watch);

  window.brivoBench = {
    done: () => result.drawnAt !== null,
    report: () => ({
      calls,
      longTasks,
      loading,
      handOver: performance.getEntriesByName('brivo:hand-over').at(-1)?.startTime ?? null,
      drawnAt: result.drawnAt,
    }),
  };
}

function split(report) {
  const sent = (command) => {
    const call = report.calls.find((c) => c.command === command);
    if (!call) throw new Error(`${command} was never sent`);
    return call;
  };
  const chosen = sent('pick_play_root_folder').answeredAt;
  const marks = [
    ['validate', sent('validate_play_root').sentAt],
    ['scan', sent('scan_play_root').sentAt],
    ['remember', sent('set_last_play_root').sentAt],
    ['grant', sent('register_play_root_asset_scope').sentAt],
    ['load', sent('load_playlist_file').sentAt],
    ['hand-over', report.loading.insertedAt],
    ['first draw', report.handOver],
    [null, report.drawnAt],
  ];
  const steps = { 'picker to validate': marks[0][1] - chosen };
  for (let i = 0; i + 1 < marks.length; i++) steps[marks[i][0]] = marks[i + 1][1] - marks[i][1];
  steps.total = report.drawnAt - chosen;
  const stepAt = (time) => (time < marks[0][1] ? 'picker to validate' : marks.findLast(([, at]) => at <= time)[0] ?? 'after the draw');
  // A long task is covered when the loading screen was on the screen as it began.
  const { paintedAt, goneAt } = report.loading;
  const blocking = report.longTasks
    .filter((task) => task.start >= chosen && task.duration > BLOCK_MS)
    .map((task) => ({
      ...task,
      at: task.start - chosen,
      step: stepAt(task.start),
      covered: paintedAt !== null && task.start >= paintedAt && task.start < (goneAt ?? Infinity),
    }));
  const longest = Math.max(0, ...report.longTasks.filter((task) => task.start >= chosen).map((task) => task.duration));
  return { steps, blocking, longest };
}

async function openOnce(browser, host, root) {
  const page = await browser.context.newPage();
  try {
    await page.addInitScript(installCanvasInViewCheck);
    await page.addInitScript(pageProbes);
    await page.goto(host.url);
    await page.locator('.play-root-picker__card').waitFor();
    await host.pick({ path: root });
    await page.getByRole('button', { name: 'Choose play-root folder…' }).click();
    await page.waitForFunction(() => window.brivoBench.done(), null, { timeout: 120_000, polling: 100 });
    return split(await page.evaluate(() => window.brivoBench.report()));
  } finally {
    await page.close();
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const fmt = (ms) => `${ms.toFixed(1).padStart(7)} ms`;
const spread = (values) => `[${fmt(Math.min(...values)).trim()} .. ${fmt(Math.max(...values)).trim()}]`;
const progress = (text) => process.stderr.write(`${new Date().toISOString().slice(11, 19)} ${text}\n`);

const loadAtStart = loadavg()[0];
progress(`writing ${VIDEOS + IMAGES} files`);
const big = makePlayRoot({ videos: VIDEOS, images: IMAGES, items: ITEMS });
const small = makePlayRoot({ videos: 1, images: 1, items: 1 });
const host = await startWebHost();
const browser = await launchChromium();
try {
  // One untimed opening of each warms the host's and the disk's caches.
  await openOnce(browser, host, small);
  await openOnce(browser, host, big);
  const runs = { small: [], big: [] };
  for (let run = 0; run < RUNS; run++) {
    for (const [name, root] of [['small', small], ['big', big]]) {
      const figures = await openOnce(browser, host, root);
      progress(`${name}: ${figures.steps.total.toFixed(1)} ms`);
      runs[name].push(figures);
    }
  }

  console.log(`big play-root: ${VIDEOS} videos + ${IMAGES} images, ${ITEMS} items placed; ${RUNS} runs (median [min .. max])`);
  console.log(`  ${'step'.padEnd(20)} ${'2-file floor'.padEnd(31)} big play-root`);
  for (const step of Object.keys(runs.big[0].steps)) {
    const floor = runs.small.map((r) => r.steps[step]);
    const values = runs.big.map((r) => r.steps[step]);
    const goal = step === 'total' ? `   goal <= ${GOAL_MS} ms: ${median(values) <= GOAL_MS ? 'met' : 'missed'}` : '';
    console.log(`  ${step.padEnd(20)} ${fmt(median(floor))} ${spread(floor).padEnd(20)} ${fmt(median(values))} ${spread(values)}${goal}`);
  }
  const ratios = runs.big.map((r, i) => r.steps.total / runs.small[i].steps.total);
  console.log(`  total against the floor: ${median(ratios).toFixed(2)}x ${spread(ratios).replaceAll(' ms', 'x')}`);
  const longest = runs.big.map((r) => r.longest);
  console.log(`main-thread tasks after the folder is chosen: longest ${fmt(median(longest)).trim()} ${spread(longest)}`);
  const uncovered = runs.big.flatMap((r, run) => r.blocking.filter((t) => !t.covered).map((t) => ({ ...t, run })));
  const covered = runs.big.flatMap((r) => r.blocking.filter((t) => t.covered));
  console.log(`  over ${BLOCK_MS} ms with the loading screen showing: ${covered.length} (${covered.map((t) => t.duration.toFixed(0)).join(', ') || 'none'} ms)`);
  console.log(`  over ${BLOCK_MS} ms without it: ${uncovered.length}${uncovered.length ? ' — FAILS the goal' : ' — goal met'}`);
  for (const task of uncovered) console.log(`    run ${task.run + 1}: ${task.duration.toFixed(1)} ms in ${task.step}, ${task.at.toFixed(1)} ms after the choice`);
  // A long task is timed by the clock: on a busy machine a task that loses the processor
  // grows by the wait.
  console.log(`machine load (1-minute average, ${cpus().length} cores): ${loadAtStart.toFixed(2)} at the start, ${loadavg()[0].toFixed(2)} at the end`);
} finally {
  await browser.close();
  await host.stop();
  rmSync(big, { recursive: true, force: true });
  rmSync(small, { recursive: true, force: true });
}
