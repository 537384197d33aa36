import assert from 'node:assert/strict';
import { readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';

import { chromiumForFile, makePlayRoot, openPlayRootPage, playlistText, temporaryFolder, until, videoItem as video } from './support/harness.mjs';

const browser = chromiumForFile();

async function openEditor(root, configHome) {
  const warnings = [];
  const opened = await openPlayRootPage(browser, root, {
    configHome,
    preparePage: async (page) => {
      page.on('console', (message) => message.type() === 'warning' && warnings.push(message.text()));
    },
  });
  await opened.page.locator('.canvas-panel__loading').waitFor({ state: 'detached' });
  return { ...opened, warnings };
}

async function chooseMenu(page, menu, entry) {
  await page.locator('.menu-bar__label', { hasText: menu }).click();
  await page.locator('.menu-bar__dropdown').getByRole('button', { name: entry, exact: true }).click();
}

const positionOf = (page, id) => page.evaluate((itemId) => window.brivoEditor.state().positions.get(itemId), id);
const node = (page, id) => page.locator('.react-flow__node', { has: page.locator('.canvas-node__label', { hasText: id }) });
const unsavedShown = async (page) => (await page.locator('.summary-strip').textContent()).includes('● unsaved');

// The layout is remembered after the save's answer; wait for the file rather than race it.
async function storedMemory(configHome) {
  const file = await until('a layout is remembered', () => {
    for (const folder of readdirSync(configHome)) {
      const name = readdirSync(join(configHome, folder)).find((entry) => entry.startsWith('view-'));
      if (name) return join(configHome, folder, name);
    }
    return null;
  });
  return { file, stored: JSON.parse(readFileSync(file, 'utf8')) };
}

async function dragNode(page, id, by) {
  const box = await node(page, id).boundingBox();
  await page.mouse.move(box.x + 30, box.y + 20);
  await page.mouse.down();
  // The canvas starts a drag only past its small threshold.
  await page.mouse.move(box.x + 32, box.y + 22);
  await page.mouse.move(box.x + 30 + by, box.y + 20 + by, { steps: 5 });
  await page.mouse.up();
}

describe('remembered layout', () => {
  it('keeps a dragged node where it was put, after a save and after leaving unsaved, and ignores a damaged memory', async () => {
    const root = makePlayRoot(['videos/a.mp4', 'videos/b.mp4', 'images/logo.png'], playlistText('a.mp4', [video('a.mp4', { next: 'b.mp4' }), video('b.mp4')]));
    const configHome = temporaryFolder('brivo-e2e-config-');
    try {
      let { page, done, server, warnings } = await openEditor(root, configHome);
      const circle = await positionOf(page, 'a.mp4');
      await dragNode(page, 'a.mp4', 80);
      const dragged = await positionOf(page, 'a.mp4');
      assert.notDeepEqual(dragged, circle);
      assert.equal(await unsavedShown(page), false, 'a move is no document change');
      await chooseMenu(page, 'File', 'Save');
      await page.locator('.editor-shell__toast').waitFor();
      assert.doesNotMatch(readFileSync(join(root, 'playlist.brv'), 'utf8'), /"x"|positions/, 'nothing of the layout goes into the playlist');
      assert.equal((await storedMemory(configHome)).stored.play_root, root);
      await done();

      ({ page, done, server, warnings } = await openEditor(root, configHome));
      assert.deepEqual(await positionOf(page, 'a.mp4'), dragged, 'kept through a save and a new run');
      assert.notDeepEqual(await positionOf(page, 'b.mp4'), dragged);

      // Leaving for the start screen without saving keeps the layout too.
      await dragNode(page, 'b.mp4', -60);
      const second = await positionOf(page, 'b.mp4');
      await chooseMenu(page, 'File', 'Open play-root…');
      await page.locator('.play-root-picker__card').waitFor();
      await server.pick({ path: root });
      await page.getByRole('button', { name: 'Choose play-root folder…' }).click();
      await page.locator('.editor-shell').waitFor();
      await page.locator('.canvas-panel__loading').waitFor({ state: 'detached' });
      assert.deepEqual(await positionOf(page, 'b.mp4'), second, 'kept after leaving unsaved');
      assert.deepEqual(warnings, []);
      await done();

      // A damaged file is a fresh start, noted in the console only.
      const { file, stored } = await storedMemory(configHome);
      writeFileSync(file, JSON.stringify({ ...stored, positions: [{ id: 'a.mp4' }] }));
      ({ page, done, warnings } = await openEditor(root, configHome));
      assert.deepEqual(await positionOf(page, 'a.mp4'), circle, 'the circle layout again');
      assert.equal(warnings.length, 1, JSON.stringify(warnings));
      assert.equal(await page.getByRole('alertdialog').count(), 0, 'no message box');
      await done();

      // So is one that is not JSON at all, which the back end refuses with its reason.
      writeFileSync(file, '{"play_root":');
      ({ page, done, warnings } = await openEditor(root, configHome));
      assert.deepEqual(await positionOf(page, 'a.mp4'), circle);
      assert.equal(warnings.length, 1, JSON.stringify(warnings));
      assert.match(warnings[0], /is not valid JSON/);
      assert.equal(await page.getByRole('alertdialog').count(), 0, 'no message box');
      await done();
    } finally {
      rmSync(configHome, { recursive: true, force: true });
      rmSync(root, { recursive: true, force: true });
    }
  });
});
