import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';

import { choosePlayRoot, chromiumForFile, makePlayRoot, openStartScreen, temporaryFolder } from './support/harness.mjs';

const validPlayRoot = (playlistText) => makePlayRoot(['videos/intro.mp4', 'images/logo.png'], playlistText);

const browser = chromiumForFile();

// A fresh host (own settings folder unless given) and page for one test.
const openApp = (configHome) => openStartScreen(browser, { configHome });

describe('start screen', () => {
  it('offers no "Last used" row before any play-root was opened, and sets the title', async () => {
    const { page, done } = await openApp();
    await page.waitForFunction(() => document.title === 'Brivo Rezevi');
    assert.equal(await page.locator('.play-root-picker__last').count(), 0);
    assert.equal(await page.locator('.play-root-picker__choose').textContent(), 'Choose play-root folder…');
    await done();
  });

  it('stays unchanged when the folder picker is cancelled', async () => {
    const { server, page, done } = await openApp();
    await server.pick({ cancel: true });
    const picked = page.waitForResponse((response) => response.request().postData()?.includes('pick_play_root_folder'));
    await page.getByRole('button', { name: 'Choose play-root folder…' }).click();
    await picked;
    // Whatever the answer changes is on the page two frames later.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    assert.equal(await page.locator('.play-root-picker__error').count(), 0);
    assert.equal(await page.getByRole('button', { name: 'Choose play-root folder…' }).isEnabled(), true);
    await done();
  });

  it('shows the error card for an invalid folder until OK is pressed', async () => {
    const { server, page, done } = await openApp();
    const notAPlayRoot = makePlayRoot(['videos/a.mp4']);
    await server.pick({ path: notAPlayRoot });
    await page.getByRole('button', { name: 'Choose play-root folder…' }).click();
    const card = page.getByRole('alert');
    await card.waitFor();
    assert.match(await card.textContent(), /Can't open this folder/);
    assert.match(await card.textContent(), /This folder doesn't look like a valid play-root — expected at least one file in videos\/ and one in images\//);
    await card.getByRole('button', { name: 'OK' }).click();
    await card.waitFor({ state: 'detached' });
    await done();
  });

  it('names a playlist.brv that is no file on the error card and opens nothing', async () => {
    const { server, page, done } = await openApp();
    const root = validPlayRoot();
    mkdirSync(join(root, 'playlist.brv'));
    await server.pick({ path: root });
    await page.getByRole('button', { name: 'Choose play-root folder…' }).click();
    const card = page.getByRole('alert');
    await card.waitFor();
    assert.match(await card.textContent(), /Can't open this folder/);
    assert.match(await card.textContent(), /playlist\.brv in this play-root is a folder, not a file\./);
    assert.equal(await page.locator('.editor-shell, .loading-screen').count(), 0);
    await done();
  });

  it('paints the loading screen before the editor, then keeps offering the first last-used play-root', async () => {
    const configHome = temporaryFolder('brivo-e2e-config-');
    const first = validPlayRoot();
    const second = validPlayRoot();

    // Remember A in one run.
    const firstRun = await openApp(configHome);
    await choosePlayRoot(firstRun, first);
    await firstRun.done();

    // The next run starts with A as the last play-root and opens B.
    const run = await openApp(configHome);
    const { page } = run;
    await page.locator('.play-root-picker__last-path').waitFor();
    assert.equal(await page.locator('.play-root-picker__last-path').textContent(), first);

    // Record, at every display frame, whether the loading screen was on the page.
    await page.evaluate(() => {
      const seen = [];
      window.__framesSeen = seen;
      const watch = () => {
        seen.push(document.querySelector('.loading-screen') ? 'loading' : document.querySelector('.editor-shell') ? 'editor' : 'other');
        if (!document.querySelector('.editor-shell')) requestAnimationFrame(watch);
      };
      requestAnimationFrame(watch);
    });
    await choosePlayRoot(run, second);
    const frames = await page.evaluate(() => window.__framesSeen);
    assert.ok(frames.includes('loading'), `frames seen: ${frames.join(', ')}`);
    assert.equal(await page.locator('.editor-shell').getAttribute('data-play-root'), second);

    // Back on the start screen, "Last used" still names A, read when the run started.
    await page.getByRole('button', { name: 'File' }).click();
    await page.getByRole('button', { name: 'Open play-root…' }).click();
    await page.locator('.play-root-picker__last-path').waitFor();
    assert.equal(await page.locator('.play-root-picker__last-path').textContent(), first);
    await run.done();
  });

  it('cuts a long last-used path with an ellipsis, in the light and the dark scheme', async () => {
    const configHome = temporaryFolder('brivo-e2e-config-');
    const deep = validPlayRoot();
    const longPath = `${deep}/${'a-very-long-folder-name/'.repeat(8)}`;
    // A remembered path that is long; opening it is not needed to show it.
    const rememberingRun = await openApp(configHome);
    await rememberingRun.page.evaluate((path) => window.brivoHost.invoke('set_last_play_root', { path }), longPath);
    await rememberingRun.done();

    const { page, done } = await openApp(configHome);
    const path = page.locator('.play-root-picker__last-path');
    await path.waitFor();
    const style = await path.evaluate((element) => {
      const computed = getComputedStyle(element);
      return { overflow: computed.textOverflow, wrap: computed.whiteSpace, clipped: element.scrollWidth > element.clientWidth };
    });
    assert.deepEqual(style, { overflow: 'ellipsis', wrap: 'nowrap', clipped: true });

    const cardColour = () => page.locator('.play-root-picker__card').evaluate((e) => getComputedStyle(e).backgroundColor);
    await page.emulateMedia({ colorScheme: 'light' });
    assert.equal(await cardColour(), 'rgb(255, 255, 255)');
    if (process.env.BRIVO_SCREENSHOTS) await page.screenshot({ path: `${process.env.BRIVO_SCREENSHOTS}/start-light.png` });
    await page.emulateMedia({ colorScheme: 'dark' });
    assert.equal(await cardColour(), 'rgb(30, 33, 38)');
    if (process.env.BRIVO_SCREENSHOTS) await page.screenshot({ path: `${process.env.BRIVO_SCREENSHOTS}/start-dark.png` });
    await done();
  });

  it('Exit closes the window', async () => {
    const { page, done } = await openApp();
    await page.getByRole('button', { name: 'Exit' }).click();
    await page.waitForFunction(() => document.documentElement.dataset.windowClosed === 'true');
    // The browser keeps a tab it did not open by script; the page says what is left to do.
    assert.equal(await page.locator('body').innerText(), 'You can close this tab.');
    await done();
  });
});
