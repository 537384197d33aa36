import assert from 'node:assert/strict';
import { copyFileSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, describe, it } from 'node:test';

import { chromiumForFile, hostCallsSettled, makePlayRoot, openPlayRootPage, playlistText, until, videoItem as video } from './support/harness.mjs';

const clip = join(dirname(fileURLToPath(import.meta.url)), 'testdata/frame-64x48.webm');
const browser = chromiumForFile();
const timings = [];
after(() => {
  // How long a file copied in took to show in the library, for the record; no test depends on it.
  if (timings.length > 0) console.log(`# copied file shown in the library after ${timings.join(' ms, ')} ms`);
});

async function openEditor(root) {
  let waits = 0;
  const opened = await openPlayRootPage(browser, root, {
    preparePage: async (page) => page.on('request', (request) => request.postData()?.includes('"wait_play_root_change"') && waits++),
  });
  await opened.page.locator('.library-panel__header').waitFor();
  // The page's first wait for a change is the sign that the watch runs.
  await until('the page waits for changes on disk', () => waits, (count) => count > 0);
  const names = () => opened.page.locator('.library-panel__item-name').allTextContents();
  return { ...opened, names };
}

async function chooseMenu(page, menu, entry) {
  await page.locator('.menu-bar__label', { hasText: menu }).click();
  await page.locator('.menu-bar__dropdown').getByRole('button', { name: entry, exact: true }).click();
}

const bar = (page) => page.locator('.editor-shell__disk-changed');
const issues = (page) => page.evaluate(() => window.brivoEditor.issues().map((issue) => issue.message));

describe('the library follows the disk', () => {
  it('a file copied into videos/ appears without reopening, and a rename takes the live check with it', async () => {
    const root = makePlayRoot(['videos/a.webm', 'images/p.png'], playlistText('a.webm', [video('a.webm'), video('late.webm')]));
    const { page, names, done } = await openEditor(root);
    assert.deepEqual(await names(), ['a.webm', 'p.png']);
    assert.deepEqual(await issues(page), ['Item "late.webm": file "videos/late.webm" doesn\'t exist.']);

    const copiedAt = Date.now();
    copyFileSync(clip, join(root, 'videos/late.webm'));
    await page.locator('.library-panel__item-name', { hasText: 'late.webm' }).waitFor();
    timings.push(Date.now() - copiedAt);
    assert.deepEqual(await names(), ['a.webm', 'late.webm', 'p.png']);
    await page.waitForFunction(() => window.brivoEditor.issues().length === 0);

    renameSync(join(root, 'videos/late.webm'), join(root, 'videos/later.webm'));
    await page.locator('.library-panel__item-name', { hasText: 'later.webm' }).waitFor();
    assert.deepEqual(await names(), ['a.webm', 'later.webm', 'p.png']);
    await page.waitForFunction(() => window.brivoEditor.issues().length === 1);
    await done();
  });
});

describe('playlist.brv changed by another program', () => {
  it('shows the bar; Keep mine hides it, Reload reads the file again; our own save shows none', async () => {
    const root = makePlayRoot(['videos/a.mp4', 'videos/b.mp4', 'images/p.png'], playlistText('a.mp4', [video('a.mp4')]));
    const { page, names, done } = await openEditor(root);

    writeFileSync(join(root, 'playlist.brv'), playlistText('a.mp4', [video('a.mp4'), video('b.mp4')]));
    await bar(page).waitFor();
    assert.equal(await bar(page).locator('span').textContent(), 'playlist.brv was changed by another program.');
    await bar(page).getByRole('button', { name: 'Keep mine', exact: true }).click();
    await bar(page).waitFor({ state: 'detached' });
    assert.deepEqual(await page.evaluate(() => window.brivoEditor.state().document.playlist.map((item) => item.id)), ['a.mp4']);

    writeFileSync(join(root, 'playlist.brv'), playlistText('b.mp4', [video('b.mp4')]));
    await bar(page).waitFor();
    await bar(page).getByRole('button', { name: 'Reload', exact: true }).click();
    await bar(page).waitFor({ state: 'detached' });
    assert.deepEqual(await page.evaluate(() => window.brivoEditor.state().document.playlist.map((item) => item.id)), ['b.mp4']);

    // Our own save changes the file too. A file copied in after it is the positive signal
    // that the watch has reported and the page has looked since.
    await page.evaluate(() => window.brivoEditor.apply('updateFields', 'b.mp4', { volume: 40 }));
    await chooseMenu(page, 'File', 'Save');
    await page.locator('.editor-shell__toast').waitFor();
    assert.match(readFileSync(join(root, 'playlist.brv'), 'utf8'), /"volume": 40/);
    copyFileSync(clip, join(root, 'videos/after-save.webm'));
    await page.locator('.library-panel__item-name', { hasText: 'after-save.webm' }).waitFor();
    await hostCallsSettled(page);
    assert.equal(await bar(page).count(), 0);
    assert.ok((await names()).includes('after-save.webm'));
    await done();
  });
});
