import assert from 'node:assert/strict';
import { copyFileSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { it } from 'node:test';

import { chromiumForFile, makePlayRoot, onWine, openPlayRootPage } from './support/harness.mjs';

// A real one-second video, so the length comes from the file through the back end.
const realVideo = new URL('../../backend/media/testdata/tiny.ogv', import.meta.url);

const playlistText = JSON.stringify({
  play_start: 'intro.ogv',
  media_path: '.',
  playlist: [
    {
      type: 'video',
      id: 'intro.ogv',
      file: 'videos/intro.ogv',
      next: 'logo.png',
      on_start_send: 1,
      serial_triggers: [],
      time_triggers: [{ elapsed_ms: 500, send: 42 }],
    },
    {
      type: 'image',
      id: 'logo.png',
      file: 'images/logo.png',
      timeout: 600,
      serial_triggers: [{ receive: 7, jump_to: 'outro.mp4' }],
      time_triggers: [],
    },
    { type: 'video', id: 'outro.mp4', file: 'videos/outro.mp4', next: 'intro.ogv', serial_triggers: [], time_triggers: [] },
  ],
});

const browser = chromiumForFile();

const openEditor = (root) => openPlayRootPage(browser, root);

async function simulatePlayback(page) {
  await page.locator('.menu-bar__label', { hasText: 'View' }).click();
  await page.locator('.menu-bar__dropdown').getByRole('button', { name: 'Simulate playback', exact: true }).click();
  await page.locator('.simulator-panel').waitFor();
}

const logLines = (page) => page.locator('.simulator-panel__log-line').allTextContents();
const waitForLine = (page, text) => page.locator('.simulator-panel__log-line', { hasText: text }).first().waitFor();
const playingNodes = (page) => page.locator('.canvas-node--simulator-playing .canvas-node__label').allTextContents();
const documentNow = (page) => page.evaluate(() => JSON.stringify(window.brivoEditor.state().document));

// It ends the video at the length read from its file; Wine's property system reads none.
it('plays a playlist through at 10×, jumps on an injected byte, and leaves the document as it was', { skip: onWine && 'no video lengths under Wine' }, async () => {
  const root = makePlayRoot(['videos/outro.mp4', 'images/logo.png'], playlistText);
  copyFileSync(realVideo, join(root, 'videos/intro.ogv'));
  const { page, done } = await openEditor(root);
  const documentBefore = await documentNow(page);

  await simulatePlayback(page);
  assert.equal(await page.locator('.inspector-panel').isVisible(), false);
  await page.getByRole('button', { name: '10×' }).click();
  await waitForLine(page, 'started "logo.png" (next)');
  // The video's own length (1 s) ended it.
  assert.deepEqual((await logLines(page)).slice(0, 5), [
    '00:00.000  started "intro.ogv" (play_start)',
    '00:00.000  sent 1 (on_start_send of "intro.ogv")',
    '00:00.500  sent 42 (time trigger of "intro.ogv")',
    '00:01.000  ended "intro.ogv"',
    '00:01.000  started "logo.png" (next)',
  ]);
  // Every video read may be given a length; only the fake one's is not known.
  assert.deepEqual(await page.locator('.simulator-panel__file').allTextContents(), ['videos/intro.ogv', 'videos/outro.mp4']);
  assert.deepEqual(await page.locator('.simulator-panel__unit').allTextContents(), ['s', 's (unknown)']);
  assert.equal(await page.locator('.simulator-panel__seconds').first().inputValue(), '1');

  // Paused, so the marks on the canvas hold still while they are looked at.
  await page.getByRole('button', { name: 'Pause' }).click();
  assert.deepEqual(await playingNodes(page), ['logo.png']);
  await page.getByRole('button', { name: 'Send 7' }).click();
  await waitForLine(page, 'jumped from "logo.png" to "outro.mp4"');
  assert.deepEqual(await playingNodes(page), ['outro.mp4']);
  assert.equal(await page.locator('.simulator-edge-taken').count(), 1);
  const lines = await logLines(page);
  const received = lines.findIndex((line) => / {2}received 7$/.test(line));
  assert.ok(received > 4, lines.join('\n'));
  assert.match(lines[received + 2], /^\d\d:\d\d\.\d{3} {2}jumped from "logo.png" to "outro.mp4" \(serial trigger 1\)$/);
  assert.equal(await page.locator('.simulator-panel__item').textContent(), 'outro.mp4');

  await page.getByRole('button', { name: 'Close the simulator' }).click();
  await page.locator('.simulator-panel').waitFor({ state: 'detached' });
  assert.equal(await page.locator('.inspector-panel').isVisible(), true);
  assert.deepEqual(await playingNodes(page), []);
  assert.equal(await page.locator('.simulator-edge-taken').count(), 0);
  assert.equal(await page.locator('.summary-strip__dirty').count(), 0);
  assert.equal(await documentNow(page), documentBefore);
  assert.equal(readFileSync(join(root, 'playlist.brv'), 'utf8'), playlistText);
  await done();
});

it('pauses on an edit until restarted, then plays the new version', async () => {
  const root = makePlayRoot(['videos/intro.ogv', 'videos/outro.mp4', 'images/logo.png'], playlistText);
  const { page, done } = await openEditor(root);
  await simulatePlayback(page);
  await waitForLine(page, 'started "intro.ogv" (play_start)');

  await page.evaluate(() => window.brivoEditor.apply('setPlayStart', 'outro.mp4'));
  await page.locator('.simulator-panel__stale', { hasText: 'playlist changed — restart to simulate the new version' }).waitFor();
  assert.equal(await page.getByRole('button', { name: 'Play' }).isDisabled(), true);

  await page.getByRole('button', { name: 'Restart' }).click();
  await page.locator('.simulator-panel__stale').waitFor({ state: 'detached' });
  assert.equal((await logLines(page))[0], '00:00.000  started "outro.mp4" (play_start)');
  await done();
});
