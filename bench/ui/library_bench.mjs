// The library with a museum-sized play-root (10,000 videos, 2,000 images) in Chromium:
//  1. from the editor's hand-over to the library drawn, beside the same hand-over of a
//     two-file play-root (the editor's own floor);
//  2. from the pointer entering a row to its preview drawn, across 200 video rows, first
//     uncached and then cached, on Linux (the back end decodes a frame) and on a system where the page
//     grabs frames itself, beside the floor of a pointer move that draws nothing.
//   node bench/ui/library_bench.mjs [runs]       (needs build/brivo-rezevi-web)
import { copyFileSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchChromium, startWebHost, temporaryFolder } from '../../ui/e2e/support/harness.mjs';
import { emulateSystem } from '../../ui/e2e/support/systems.mjs';

const VIDEOS = 10_000;
const IMAGES = 2_000;
const HOVERED = 200;
const RUNS = Number(process.argv[2] ?? 3);
const fixture = join(dirname(fileURLToPath(import.meta.url)), '../../ui/e2e/testdata/frame-64x48.webm');

const pad = (n) => String(n).padStart(5, '0');
// Names as an archive has them: spaces, dashes and accents. The number in front makes the
// scan's order the numeric one, so the first rows are the real videos.
const videoName = (i) => `v${pad(i)} Saal ${i % 12} – Führung ${i % 7 === 0 ? 'Ü' : 'a'}.webm`;
const imageName = (i) => `i${pad(i)} Vitrine ${i % 30}.png`;

// The hovered videos are copies of a real clip, so that frame grabs succeed; the rest hold
// one byte. Every 25th video is placed once, so the rows carry their marks.
function makeArchivePlayRoot({ videos = VIDEOS, images = IMAGES, realVideos = HOVERED, placeEvery = 25 } = {}) {
  const root = temporaryFolder('brivo-bench-archive-');
  mkdirSync(join(root, 'videos'));
  mkdirSync(join(root, 'images'));
  for (let i = 0; i < videos; i++) {
    const file = join(root, 'videos', videoName(i));
    if (i < realVideos) copyFileSync(fixture, file);
    else writeFileSync(file, 'x');
  }
  for (let i = 0; i < images; i++) writeFileSync(join(root, 'images', imageName(i)), 'x');
  const items = [];
  for (let i = 0; placeEvery > 0 && i < videos; i += placeEvery) {
    const id = videoName(i);
    items.push({ type: 'video', id, file: `videos/${id}`, serial_triggers: [], time_triggers: [] });
  }
  writeFileSync(join(root, 'playlist.brv'), JSON.stringify({ play_start: items[0]?.id ?? '', playlist: items }));
  return root;
}

const quantile = (values, q) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * q))];
const median = (values) => quantile(values, 0.5);
const fmt = (ms) => `${ms.toFixed(1).padStart(7)} ms`;
const spread = (values) => `${fmt(Math.min(...values))} .. ${fmt(Math.max(...values)).trim()}`;

// Installed in every page: timing of the hand-over and of one hover at a time.
function pageProbes() {
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now())));
  const waitFor = (test) =>
    new Promise((resolve) => {
      if (test()) return resolve(performance.now());
      const observer = new MutationObserver(() => {
        if (!test()) return;
        observer.disconnect();
        resolve(performance.now());
      });
      observer.observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
    });
  const previewBox = () => document.querySelector('.library-panel__preview');
  const previewFinal = () => {
    const box = previewBox();
    return !!box && (!!box.querySelector('img') || box.textContent === 'Preview unavailable');
  };
  // A picture is drawn in the first frame after it has loaded; one the page has shown
  // before is loaded at once.
  const loaded = async () => {
    const img = previewBox()?.querySelector('img');
    if (img && !img.complete) await new Promise((resolve) => img.addEventListener('load', resolve, { once: true }));
  };
  // Watched from the start, so that a fast hand-over is not missed.
  const firstRows = waitFor(() => document.querySelector('.library-panel__item')).then(frame);
  window.brivoBench = {
    // From the hand-over's mark to the first frame with library rows in it.
    async libraryDrawn() {
      const drawn = await firstRows;
      const mark = performance.getEntriesByName('brivo:hand-over').at(-1);
      return drawn - mark.startTime;
    },
    // Call before moving the pointer onto a row; resolves once its preview is drawn.
    armHover() {
      let entered;
      const started = new Promise((resolve) => {
        const onOver = (event) => {
          if (!event.target.closest?.('.library-panel__item')) return;
          document.removeEventListener('pointerover', onOver, true);
          resolve(event.timeStamp);
        };
        document.addEventListener('pointerover', onOver, true);
      });
      window.brivoBench.hover = (async () => {
        entered = await started;
        await waitFor(previewBox);
        // Both frames are asked for as soon as their content is there: an answer that is
        // there with the box is drawn in the same frame.
        const boxDrawn = frame();
        await waitFor(previewFinal);
        await loaded();
        const finalDrawn = frame();
        return { box: (await boxDrawn) - entered, final: (await finalDrawn) - entered };
      })();
    },
    // A pointer move that changes nothing: its event to the next frame.
    armIdle() {
      window.brivoBench.hover = new Promise((resolve) => {
        const onMove = async (event) => {
          document.removeEventListener('pointermove', onMove, true);
          const drawn = await frame();
          resolve({ box: drawn - event.timeStamp, final: drawn - event.timeStamp });
        };
        document.addEventListener('pointermove', onMove, true);
      });
    },
  };
}

async function openPage(browser, host, root, { system } = {}) {
  const page = await browser.context.newPage();
  if (system) await emulateSystem(page, system);
  await page.addInitScript(pageProbes);
  await page.goto(host.url);
  await page.locator('.play-root-picker__card').waitFor();
  await host.pick({ path: root });
  await page.getByRole('button', { name: 'Choose play-root folder…' }).click();
  const drawn = await page.evaluate(() => window.brivoBench.libraryDrawn());
  return { page, drawn };
}

// Somewhere over the canvas: never a row, so moving here ends any hover.
const AWAY = { x: 600, y: 300 };

async function settleWith(page, promise, what) {
  const timeout = new Promise((_, reject) => setTimeout(() => reject(new Error(`${what}: no answer in 20 s`)), 20_000));
  return Promise.race([page.evaluate(promise), timeout]);
}

// Hovers the first HOVERED video rows in turn, each from outside the panel.
async function hoverRows(page) {
  const results = [];
  for (let i = 0; i < HOVERED; i++) {
    await page.mouse.move(AWAY.x, AWAY.y);
    const at = await page.evaluate(async ({ index, name, count }) => {
      // A long list draws only the rows near the view: scroll to where the row would be.
      const panel = document.querySelector('.library-panel');
      const list = document.querySelector('.library-panel__list');
      const named = () => [...list.querySelectorAll('.library-panel__item-name')].find((n) => n.textContent === name)?.parentElement;
      if (!named()) {
        panel.scrollTop = list.offsetTop + (index * list.offsetHeight) / count - 100;
        await new Promise((resolve) => requestAnimationFrame(resolve));
      }
      const row = named();
      row.scrollIntoView({ block: 'nearest' });
      const box = row.getBoundingClientRect();
      window.brivoBench.armHover();
      return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    }, { index: i, name: videoName(i), count: VIDEOS });
    await page.mouse.move(at.x, at.y);
    results.push(await settleWith(page, () => window.brivoBench.hover, `row ${i}`));
  }
  return results;
}

async function idleMoves(page) {
  const results = [];
  for (let i = 0; i < HOVERED; i++) {
    await page.evaluate(() => window.brivoBench.armIdle());
    await page.mouse.move(AWAY.x + (i % 2) * 20, AWAY.y);
    results.push(await settleWith(page, () => window.brivoBench.hover, `move ${i}`));
  }
  return results;
}

const progress = (text) => process.stderr.write(`${new Date().toISOString().slice(11, 19)} ${text}\n`);

const archive = makeArchivePlayRoot();
// The same files with nothing placed: the canvas and the live check have nothing to do.
const unplaced = makeArchivePlayRoot({ realVideos: 0, placeEvery: 0 });
const small = makeArchivePlayRoot({ videos: 1, images: 1, realVideos: 1 });
const host = await startWebHost();
const browser = await launchChromium();
try {
  const draws = { floor: [], archive: [], unplaced: [] };
  for (let run = 0; run < RUNS; run++) {
    for (const [name, root] of [
      ['floor', small],
      ['archive', archive],
      ['unplaced', unplaced],
    ]) {
      const { page, drawn } = await openPage(browser, host, root);
      progress(`${name} drawn in ${drawn.toFixed(1)} ms`);
      draws[name].push(drawn);
      await page.close();
    }
  }

  const hovers = { idle: [], linuxUncached: [], linuxCached: [], grabUncached: [], grabCached: [] };
  for (let run = 0; run < RUNS; run++) {
    // Each page starts with an empty cache: the cache lives as long as the page.
    const linux = await openPage(browser, host, archive);
    progress('hovering on Linux');
    hovers.idle.push(await idleMoves(linux.page));
    hovers.linuxUncached.push(await hoverRows(linux.page));
    hovers.linuxCached.push(await hoverRows(linux.page));
    await linux.page.close();
    progress('hovering with frame grabs');
    const grab = await openPage(browser, host, archive, { system: 'freebsd' });
    hovers.grabUncached.push(await hoverRows(grab.page));
    hovers.grabCached.push(await hoverRows(grab.page));
    await grab.page.close();
  }

  console.log(`library: ${VIDEOS} videos + ${IMAGES} images, ${RUNS} runs (median of runs; min .. max)`);
  const drawLine = (label, values, goal = '') => console.log(`  ${label.padEnd(44)} ${fmt(median(values))}   [${spread(values)}]${goal}`);
  console.log('hand-over to library drawn');
  drawLine('2-file play-root (floor)', draws.floor);
  drawLine('archive, 400 items placed', draws.archive, '   goal <= 300 ms');
  drawLine('archive, no item placed', draws.unplaced);
  console.log(`pointer entering a row to preview drawn, ${HOVERED} rows per run (per-run median and p90; min .. max of runs)`);
  const line = (label, runs, key, goal = '') => {
    const medians = runs.map((r) => median(r.map((h) => h[key])));
    const p90s = runs.map((r) => quantile(r.map((h) => h[key]), 0.9));
    console.log(`  ${label.padEnd(42)} median ${fmt(median(medians))} [${spread(medians)}]  p90 ${fmt(median(p90s))}${goal}`);
  };
  line('floor: pointer move, nothing drawn', hovers.idle, 'final');
  line('Linux, uncached: decoded by the back end', hovers.linuxUncached, 'final');
  line('Linux, cached', hovers.linuxCached, 'final', '   goal <= 16.7 ms');
  line('frame grab, uncached: box drawn', hovers.grabUncached, 'box');
  line('frame grab, uncached: picture drawn', hovers.grabUncached, 'final');
  line('frame grab, cached: picture drawn', hovers.grabCached, 'final', '   goal <= 16.7 ms');
} finally {
  await browser.close();
  await host.stop();
  rmSync(archive, { recursive: true, force: true });
  rmSync(small, { recursive: true, force: true });
  rmSync(unplaced, { recursive: true, force: true });
}
