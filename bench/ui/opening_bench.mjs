// Opening a large play-root with nothing remembered, and Zoom to fit on it, for two builds
// of the browser host side by side in one headless Chromium, runs alternating:
//   1. the 500-item show (ten loops of fifty real WebM clips) and the 2,000-item generated
//      playlist: from the playlist's answer reaching the page to every node and edge in view
//      drawn (the first complete frame);
//   2. Zoom to fit on the 2,000 items: from the request to the view at rest with everything
//      in view drawn, and the longest frame on the way.
//   BRIVO_WEB_BEFORE=path/to/brivo-rezevi-web node bench/ui/opening_bench.mjs
//   (the "after" build is build/brivo-rezevi-web, or BRIVO_WEB); BRIVO_BENCH_RUNS=N (default 5)
import { copyFileSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchChromium, makePlayRoot, startWebHost, temporaryFolder, webHostBinary } from '../../ui/e2e/support/harness.mjs';
import { openProbedEditor } from './canvasProbe.mjs';
import { generatedPlaylist, loopsShow, mediaFiles } from './playlistData.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const RUNS = Number(process.env.BRIVO_BENCH_RUNS ?? 5);
const before = process.env.BRIVO_WEB_BEFORE;
if (!before) throw new Error('BRIVO_WEB_BEFORE names the build to compare with');

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const fmt = (values) => `${median(values).toFixed(1).padStart(8)} ms  [${Math.min(...values).toFixed(1)}–${Math.max(...values).toFixed(1)}]`;

function showRoot() {
  const root = temporaryFolder('brivo-bench-show-');
  mkdirSync(join(root, 'videos'));
  mkdirSync(join(root, 'images'));
  writeFileSync(join(root, 'images', 'logo.png'), 'x');
  const show = loopsShow(10, 50);
  const clip = resolve(here, '../../ui/e2e/testdata/frame-64x48.webm');
  for (const item of show.playlist) copyFileSync(clip, join(root, item.file));
  writeFileSync(join(root, 'playlist.brv'), JSON.stringify(show));
  return root;
}

/** Zoom to fit from where the page opened: until drawn at rest, and the longest frame meanwhile. */
async function zoomToFit(page) {
  return page.evaluate(
    () =>
      new Promise((resolve) => {
        const renderer = document.querySelector('.react-flow__renderer');
        const start = performance.now();
        let last = start;
        let longest = 0;
        let moved = false;
        const before = getComputedStyle(document.querySelector('.react-flow__viewport')).transform;
        const tick = (now) => {
          longest = Math.max(longest, now - last);
          last = now;
          moved ||= getComputedStyle(document.querySelector('.react-flow__viewport')).transform !== before;
          if (moved && renderer.__transition === undefined && window.brivoCanvasInView()) {
            requestAnimationFrame(() => resolve({ ms: performance.now() - start, longest }));
          } else requestAnimationFrame(tick);
        };
        window.brivoEditor.apply('zoomToFit');
        requestAnimationFrame(tick);
      }),
  );
}

const builds = { before, after: process.env.BRIVO_WEB ?? webHostBinary };
const hosts = {};
for (const [name, binary] of Object.entries(builds)) hosts[name] = await startWebHost({ binary });
const browser = await launchChromium();
const show = showRoot();
const generated = generatedPlaylist(2000);
const big = makePlayRoot(mediaFiles(generated), JSON.stringify(generated));
const figures = Object.fromEntries(Object.keys(builds).map((name) => [name, { show: [], big: [], fit: [], frame: [], zoom: [], showNodes: [], bigNodes: [] }]));
try {
  for (let run = 0; run < RUNS; run++) {
    for (const name of run % 2 ? ['after', 'before'] : ['before', 'after']) {
      const seen = figures[name];
      const opened = await openProbedEditor(browser, hosts[name], show);
      seen.show.push(opened.ms);
      seen.showNodes.push(await opened.page.locator('.react-flow__node').count());
      await opened.page.close();
      const bigOpened = await openProbedEditor(browser, hosts[name], big);
      seen.big.push(bigOpened.ms);
      seen.bigNodes.push(await bigOpened.page.locator('.react-flow__node').count());
      const fit = await zoomToFit(bigOpened.page);
      seen.fit.push(fit.ms);
      seen.frame.push(fit.longest);
      seen.zoom.push(await bigOpened.page.evaluate(() => new DOMMatrix(getComputedStyle(document.querySelector('.react-flow__viewport')).transform).a));
      await bigOpened.page.close();
    }
  }
} finally {
  await browser.close();
  for (const host of Object.values(hosts)) await host.stop();
  rmSync(show, { recursive: true, force: true });
  rmSync(big, { recursive: true, force: true });
}
console.log(`${RUNS} runs each, alternating (median [min–max]); after / before of the medians`);
for (const [key, title] of [
  ['show', 'open the 500-item show (10 loops of 50), to the first complete frame'],
  ['big', 'open the 2,000-item playlist, to the first complete frame'],
  ['fit', 'Zoom to fit at 2,000 items, to drawn at rest'],
  ['frame', 'Zoom to fit at 2,000 items, longest frame'],
]) {
  console.log(`  ${title}`);
  console.log(`    before   ${fmt(figures.before[key])}`);
  console.log(`    after    ${fmt(figures.after[key])}`);
  console.log(`    ratio    ${(median(figures.after[key]) / median(figures.before[key])).toFixed(2).padStart(8)}`);
}
for (const name of Object.keys(builds)) {
  console.log(`  nodes drawn in the first frame, ${name}: 500-item show ${figures[name].showNodes[0]}, 2,000 items ${figures[name].bigNodes[0]}`);
}
console.log(`  zoom after Zoom to fit at 2,000: before ${figures.before.zoom[0].toFixed(4)}, after ${figures.after.zoom[0].toFixed(4)}`);
