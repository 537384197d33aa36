// A show as large as a real one: ten loops of fifty real WebM clips, the first clip of each
// loop jumping to the next loop on a serial byte. It must open with nodes in view, and
// Zoom to fit and Tidy layout must show every node.
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { chromiumForFile, openPlayRootPage, playlistText, temporaryFolder, until, videoItem as video, viewAtRest } from './support/harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const browser = chromiumForFile();
const shots = process.env.BRIVO_SHOTS;

const id = (loop, at) => `R${String(loop).padStart(2, '0')}-${String(at).padStart(2, '0')}.webm`;

/** `loops` loops of `size` items, each a real WebM, in a play-root of its own. */
function showRoot(loops, size) {
  const root = temporaryFolder('brivo-e2e-big-show-');
  mkdirSync(join(root, 'videos'));
  mkdirSync(join(root, 'images'));
  // A play-root holds at least one image too.
  writeFileSync(join(root, 'images', 'logo.png'), 'x');
  const items = [];
  for (let loop = 0; loop < loops; loop++) {
    for (let at = 0; at < size; at++) {
      copyFileSync(join(here, 'testdata/frame-64x48.webm'), join(root, 'videos', id(loop, at)));
      const jump = at === 0 && loop + 1 < loops ? [{ receive: 65 + loop, jump_to: id(loop + 1, 0) }] : [];
      items.push(video(id(loop, at), { next: id(loop, (at + 1) % size), serial_triggers: jump }));
    }
  }
  return { root, text: playlistText(id(0, 0), items) };
}

async function openShow(loops, size, viewportSize) {
  const { root, text } = showRoot(loops, size);
  writeFileSync(join(root, 'playlist.brv'), text);
  const errors = [];
  const opened = await openPlayRootPage(browser, root, {
    preparePage: async (page) => {
      page.on('pageerror', (error) => errors.push(error));
      if (viewportSize) await page.setViewportSize(viewportSize);
    },
  });
  const { page } = opened;
  await page.locator('.canvas-panel__loading').waitFor({ state: 'detached' });
  return { page, done: async () => {
    await opened.done();
    assert.deepEqual(errors, [], 'the page threw nothing');
  } };
}

/** How many nodes are drawn, how many of them lie wholly in the canvas, and how many partly. */
const nodesInView = (page) =>
  page.evaluate(() => {
    const area = document.querySelector('.canvas-panel__dropzone').getBoundingClientRect();
    const boxes = [...document.querySelectorAll('.react-flow__node')].map((node) => node.getBoundingClientRect());
    const within = (box) => box.left >= area.left && box.top >= area.top && box.right <= area.right && box.bottom <= area.bottom;
    const touching = (box) => box.right > area.left && box.left < area.right && box.bottom > area.top && box.top < area.bottom;
    return { drawn: boxes.length, within: boxes.filter(within).length, touching: boxes.filter(touching).length };
  });

async function chooseMenu(page, menu, entry) {
  await page.locator('.menu-bar__label', { hasText: menu }).click();
  await page.locator('.menu-bar__dropdown').getByRole('button', { name: entry, exact: true }).click();
}

async function toggleOverview(page) {
  await page.locator('.menu-bar__label', { hasText: 'View' }).click();
  await page.locator('.menu-bar__dropdown').getByRole('menuitemcheckbox', { name: /Show overview/ }).click();
}

describe('a large show', () => {
  it('opens on its start item with the overview, and Zoom to fit and Tidy layout show all 500 nodes', async () => {
    const { page, done } = await openShow(10, 50);
    const start = page.locator('.react-flow__node', { has: page.locator('.canvas-node__label', { hasText: id(0, 0) }) });
    await start.waitFor();
    const opened = await nodesInView(page);
    assert.ok(opened.within >= 3, `nodes in view when opened: ${JSON.stringify(opened)}`);
    const area = await page.locator('.canvas-panel__dropzone').boundingBox();
    const startBox = await start.boundingBox();
    assert.ok(
      Math.abs(startBox.x + startBox.width / 2 - (area.x + area.width / 2)) < 2 && Math.abs(startBox.y + startBox.height / 2 - (area.y + area.height / 2)) < 2,
      'the start item stands in the middle',
    );
    await page.locator('.canvas-panel__overview').waitFor();
    // Every node a block in the overview, none of them a speck.
    const blocks = await page.locator('.canvas-panel__overview-block').evaluateAll((all) => all.map((block) => block.getBoundingClientRect()));
    assert.equal(blocks.length, 500);
    assert.ok(blocks.every((block) => block.width >= 2 && block.height >= 2), 'overview blocks are visible');
    if (shots) await page.screenshot({ path: `${shots}/big-show-opened.png` });

    await chooseMenu(page, 'View', 'Zoom to fit');
    await viewAtRest(page, 'the view zooms out', (view) => view.zoom < 0.5);
    assert.deepEqual(await until('every node drawn', () => nodesInView(page), (seen) => seen.drawn === 500), { drawn: 500, within: 500, touching: 500 });
    if (shots) await page.screenshot({ path: `${shots}/big-show-fitted.png` });

    await toggleOverview(page);
    await page.locator('.canvas-panel__overview').waitFor({ state: 'detached' });
    const before = await page.evaluate(() => window.brivoEditor.state().zoomToFitNonce);
    await chooseMenu(page, 'View', 'Tidy layout');
    await page.waitForFunction((nonce) => window.brivoEditor.state().zoomToFitNonce > nonce, before);
    await viewAtRest(page, 'the tidied view is fitted', () => true);
    assert.deepEqual(await until('every node drawn', () => nodesInView(page), (seen) => seen.drawn === 500 && seen.within === 500), {
      drawn: 500,
      within: 500,
      touching: 500,
    });
    if (shots) await page.screenshot({ path: `${shots}/big-show-tidied.png` });
    await toggleOverview(page);
    await page.locator('.canvas-panel__overview').waitFor();
    if (shots) await page.screenshot({ path: `${shots}/big-show-overview.png` });
    await done();
  });

  it('a 50-item show in an 800×600 window opens with nodes in view', async () => {
    const { page, done } = await openShow(1, 50, { width: 800, height: 600 });
    await page.locator('.react-flow__node').first().waitFor();
    const opened = await nodesInView(page);
    assert.ok(opened.within >= 1, `nodes in view when opened: ${JSON.stringify(opened)}`);
    if (shots) await page.screenshot({ path: `${shots}/show50-800x600.png` });
    await done();
  });
});
