import assert from 'node:assert/strict';
import { copyFileSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';

import { appVersion, chromiumForFile, hostCallsSettled, makePlayRoot, onWine, openPlayRootPage, playlistText, videoItem as video } from './support/harness.mjs';

const mediaFiles = ['videos/a.mp4', 'videos/b.mp4', 'images/logo.png'];

const browser = chromiumForFile();

const openEditor = (root) => openPlayRootPage(browser, root);

const inspector = (page) => page.locator('.inspector-panel');
const field = (page, name) => inspector(page).getByRole('spinbutton', { name, exact: true });
const dropdown = (page, name) => inspector(page).getByRole('combobox', { name, exact: true });
const checkbox = (page, name) => inspector(page).getByRole('checkbox', { name, exact: true });
const button = (page, name) => inspector(page).getByRole('button', { name, exact: true });
const dialog = (page) => page.getByRole('alertdialog');
const stored = (page) => page.evaluate(() => window.brivoEditor.state());
const storedItem = async (page, id) => (await stored(page)).document.playlist.find((item) => item.id === id);

// Selection comes from the canvas; the test handle stands in for a click on a node.
async function selectItem(page, id) {
  await page.evaluate((target) => window.brivoEditor.apply('select', target), id);
  await inspector(page).locator('.inspector-field__value').first().filter({ hasText: id }).waitFor();
}

async function placeItem(page, relativePath, kind) {
  await page.evaluate(([path, type]) => window.brivoEditor.apply('createItem', { relativePath: path, kind: type }, { x: 0, y: 0 }), [
    relativePath,
    kind,
  ]);
}

async function answer(page, label) {
  await dialog(page).getByRole('button', { name: label, exact: true }).click();
  await dialog(page).waitFor({ state: 'detached' });
}

async function save(page) {
  await page.locator('.menu-bar__label', { hasText: 'File' }).click();
  await page.locator('.menu-bar__dropdown').getByRole('button', { name: 'Save', exact: true }).click();
  await page.locator('.editor-shell__toast').waitFor();
}

// The time-trigger rows from top to bottom as the author sees them.
async function timeRowsOnScreen(page) {
  const rows = await inspector(page).locator('.inspector-trigger-row--time').all();
  const seen = [];
  for (const row of rows) {
    const box = await row.boundingBox();
    seen.push({ y: box.y, elapsed: await row.getByRole('spinbutton', { name: 'elapsed_ms' }).inputValue() });
  }
  return seen.sort((a, b) => a.y - b.y).map((row) => row.elapsed);
}

describe('the inspector in the browser', () => {
  it('moves a time-trigger row while the author types in it and sorts the stored list on leaving the field', async () => {
    const triggers = [0, 100, 500, 1000].map((elapsed_ms, send) => ({ elapsed_ms, send }));
    const root = makePlayRoot(mediaFiles, playlistText('a.mp4', [video('a.mp4', { time_triggers: triggers })]));
    const { page, done } = await openEditor(root);
    await selectItem(page, 'a.mp4');
    assert.deepEqual(await timeRowsOnScreen(page), ['0', '100', '500', '1000']);

    const moving = inspector(page).getByRole('spinbutton', { name: 'elapsed_ms' }).nth(1);
    await moving.click();
    await page.keyboard.press('ControlOrMeta+A');
    await page.keyboard.type('2000');
    // Already below 1000 while typing, the caret still in the same field.
    assert.deepEqual(await timeRowsOnScreen(page), ['0', '500', '1000', '2000']);
    assert.equal(await moving.evaluate((input) => input === document.activeElement), true);
    assert.deepEqual((await storedItem(page, 'a.mp4')).time_triggers.map((t) => t.elapsed_ms), [0, 2000, 500, 1000]);

    // Leaving for the send field of the same row sorts the stored list; the caret stays with its trigger.
    await page.keyboard.press('Tab');
    assert.deepEqual((await storedItem(page, 'a.mp4')).time_triggers, [
      { elapsed_ms: 0, send: 0 },
      { elapsed_ms: 500, send: 2 },
      { elapsed_ms: 1000, send: 3 },
      { elapsed_ms: 2000, send: 1 },
    ]);
    // Tabbing in selects the field's text, so typing replaces it.
    await page.keyboard.type('9');
    assert.deepEqual((await storedItem(page, 'a.mp4')).time_triggers[3], { elapsed_ms: 2000, send: 9 });

    // A byte field never shows more than 255, and the caret stays usable.
    await page.keyboard.type('00');
    assert.equal(await inspector(page).getByRole('spinbutton', { name: 'send' }).nth(1).inputValue(), '255');
    await page.keyboard.press('Backspace');
    assert.equal((await storedItem(page, 'a.mp4')).time_triggers[3].send, 25);
    await done();
  });

  // Wine's property system reads no video lengths: there they answer null.
  const lengths = { skip: onWine && 'no video lengths under Wine' };
  it('shows a video\'s length read from its file beside the time triggers and marks the rows past its end', lengths, async () => {
    const triggers = [1000, 5000].map((elapsed_ms, send) => ({ elapsed_ms, send }));
    const items = [video('clip.webm', { time_triggers: triggers }), video('a.mp4', { time_triggers: triggers })];
    const root = makePlayRoot(mediaFiles, playlistText('clip.webm', items));
    // Recorded by Chromium without a length in its header; Chromium plays it as 2.898 s.
    copyFileSync(new URL('../../backend/media/testdata/recorded-without-length.webm', import.meta.url), join(root, 'videos/clip.webm'));
    const { page, done } = await openEditor(root);
    const note = inspector(page).locator('.inspector-trigger-note');
    const marked = inspector(page).locator('.inspector-trigger-row--warning').getByRole('spinbutton', { name: 'elapsed_ms' });
    await selectItem(page, 'clip.webm');
    await note.filter({ hasText: 'length 2.90 s' }).waitFor();
    assert.deepEqual(await marked.evaluateAll((inputs) => inputs.map((input) => input.value)), ['5000']);
    await selectItem(page, 'a.mp4');
    await note.filter({ hasText: 'length unknown' }).waitFor();
    assert.equal(await inspector(page).locator('.inspector-trigger-row--warning').count(), 0);
    await done();
  });

  it('relinks through the file picker: an answer is stored, a cancel and a refusal change nothing', async () => {
    const root = makePlayRoot(mediaFiles, playlistText('a.mp4', [video('a.mp4')]));
    const { server, page, done } = await openEditor(root);
    await selectItem(page, 'a.mp4');
    const fileValue = inspector(page).locator('.inspector-field__value').nth(1);

    await server.pick({ cancel: true });
    await button(page, 'locate file…').click();
    await hostCallsSettled(page);
    assert.equal(await fileValue.textContent(), 'videos/a.mp4');
    assert.equal(await page.locator('.summary-strip__dirty').count(), 0);

    await server.pick({ path: join(root, 'images', 'logo.png') });
    await button(page, 'locate file…').click();
    await dialog(page).waitFor();
    assert.equal(await dialog(page).locator('.host-message-box__title').textContent(), 'Locate file');
    assert.equal(await dialog(page).locator('.host-message-box__text').textContent(), 'Selected file must be directly inside videos/');
    await answer(page, 'OK');
    assert.equal(await fileValue.textContent(), 'videos/a.mp4');
    assert.equal(await page.locator('.summary-strip__dirty').count(), 0);

    await server.pick({ path: join(root, 'videos', 'b.mp4') });
    await button(page, 'locate file…').click();
    await inspector(page).locator('.inspector-field__value', { hasText: 'videos/b.mp4' }).waitFor();
    assert.equal(await fileValue.getAttribute('title'), 'videos/b.mp4');
    await page.locator('.summary-strip__dirty').waitFor();
    await done();
  });

  it('deletes only after OK, and items that named it as next loop', async () => {
    const root = makePlayRoot(mediaFiles, playlistText('a.mp4', [video('a.mp4', { next: 'b.mp4' }), video('b.mp4')]));
    const { page, done } = await openEditor(root);
    await selectItem(page, 'b.mp4');
    await button(page, 'Delete item').click();
    assert.equal(await dialog(page).locator('.host-message-box__text').textContent(), 'Delete "\u2068b.mp4\u2069"? This can\'t be undone.');
    await answer(page, 'Cancel');
    assert.equal((await stored(page)).document.playlist.length, 2);
    assert.equal(await page.locator('.summary-strip__dirty').count(), 0);

    await button(page, 'Delete item').click();
    await answer(page, 'OK');
    await inspector(page).locator('.inspector-panel__empty', { hasText: 'Select a node on the canvas to edit its fields.' }).waitFor();
    await selectItem(page, 'a.mp4');
    assert.equal(await dropdown(page, 'next').evaluate((select) => select.selectedOptions[0].textContent), '(loop — no next)');
    await done();
  });

  it('builds a whole playlist from the inspector and saves exactly those values in traversal order', async () => {
    const root = makePlayRoot(mediaFiles);
    const { page, done } = await openEditor(root);
    // Placing comes from dropping library entries on the canvas; the test handle stands in.
    await placeItem(page, 'images/logo.png', 'image');
    await placeItem(page, 'videos/a.mp4', 'video');

    await selectItem(page, 'a.mp4');
    await inspector(page).getByRole('radio', { name: 'play_start' }).check();
    await dropdown(page, 'next').selectOption('logo.png');
    await checkbox(page, 'on_start_send').check();
    await field(page, 'on_start_send').fill('1');
    await checkbox(page, 'on_end_send').check();
    await field(page, 'on_end_send').fill('  2 ');
    await button(page, '+ add').first().click();
    await field(page, 'receive').fill('65');
    await dropdown(page, 'jump_to').selectOption('logo.png');
    await checkbox(page, 'volume').check();
    await field(page, 'volume').fill('80');
    await button(page, '+ add').nth(1).click();
    await field(page, 'elapsed_ms').fill('1500');
    await field(page, 'send').fill('7');
    await button(page, '+ add').nth(1).click();
    // The new 0 ms trigger sorts first; a pasted exponent is read as a number.
    assert.deepEqual(await timeRowsOnScreen(page), ['0', '1500']);
    await field(page, 'elapsed_ms').nth(1).fill('1e3');
    await field(page, 'send').nth(1).fill('3');
    await checkbox(page, 'reversed_file').check();
    await dropdown(page, 'reversed_file').selectOption('videos/b.mp4');
    assert.equal(await inspector(page).locator('.inspector-field__note', { hasText: 'muted — reverse-paired' }).count(), 1);
    assert.equal(await inspector(page).locator('.inspector-field__note', { hasText: 'ignored — reverse-paired item' }).count(), 1);

    await selectItem(page, 'logo.png');
    assert.equal(await field(page, 'timeout (s)').inputValue(), '5');
    await field(page, 'timeout (s)').fill('12');
    await dropdown(page, 'next').selectOption('a.mp4');
    await checkbox(page, 'on_end_send').check();
    await field(page, 'on_end_send').fill('300');
    assert.equal(await field(page, 'on_end_send').inputValue(), '255');
    await button(page, '+ add').click();
    await field(page, 'receive').fill('0x10');
    await dropdown(page, 'jump_to').selectOption('a.mp4');

    await save(page);
    assert.equal(
      readFileSync(join(root, 'playlist.brv'), 'utf8'),
      `{
  "play_start": "a.mp4",
  "media_path": ".",
  "authored_with": "Brivo Rezevi ${appVersion}",
  "playlist": [
    {
      "type": "video",
      "id": "a.mp4",
      "file": "videos/a.mp4",
      "volume": 80,
      "next": "logo.png",
      "reversed_file": "videos/b.mp4",
      "on_start_send": 1,
      "on_end_send": 2,
      "serial_triggers": [
        {
          "receive": 65,
          "jump_to": "logo.png"
        }
      ],
      "time_triggers": [
        {
          "elapsed_ms": 1000,
          "send": 3
        },
        {
          "elapsed_ms": 1500,
          "send": 7
        }
      ]
    },
    {
      "type": "image",
      "id": "logo.png",
      "file": "images/logo.png",
      "timeout": 12,
      "next": "a.mp4",
      "on_end_send": 255,
      "serial_triggers": [
        {
          "receive": 16,
          "jump_to": "a.mp4"
        }
      ],
      "time_triggers": []
    }
  ]
}`,
    );
    await done();
  });

  it('keeps what it does not show, and huge hand-written values, exactly through a save', async () => {
    const root = makePlayRoot(
      mediaFiles,
      "{play_start: 'a.mp4', authored_with: 'by hand', playlist: [" +
        "{type: 'video', id: 'a.mp4', file: 'videos/a.mp4', timeout: 9, next: 'gone.mp4'," +
        " serial_triggers: [{receive: 1, jump_to: 'gone.mp4'}], time_triggers: [{elapsed_ms: 9223372036854775807, send: 300}]}," +
        " {type: 'image', id: 'logo.png', file: 'images/logo.png', volume: 7, time_triggers: [{elapsed_ms: 5, send: 2}]}]}",
    );
    const { page, done } = await openEditor(root);
    await selectItem(page, 'a.mp4');
    assert.equal(await field(page, 'timeout (s)').count(), 0);
    assert.equal(await dropdown(page, 'next').evaluate((select) => select.selectedOptions[0].textContent), 'gone.mp4 (no such item)');
    const jump = dropdown(page, 'jump_to');
    assert.equal(await jump.evaluate((select) => select.selectedOptions[0].textContent), 'gone.mp4 (no such item)');
    assert.equal(await inspector(page).locator('.inspector-trigger-row--invalid').count(), 0);
    assert.equal(await field(page, 'elapsed_ms').inputValue(), '9223372036854775807');
    assert.equal(await field(page, 'send').inputValue(), '300');
    await checkbox(page, 'on_start_send').check();

    await selectItem(page, 'logo.png');
    assert.equal(await inspector(page).locator('.inspector-trigger-row--time').count(), 0);
    assert.equal(await checkbox(page, 'volume').count(), 0);
    await field(page, 'timeout (s)').fill('7');

    await save(page);
    assert.equal(
      readFileSync(join(root, 'playlist.brv'), 'utf8'),
      `{
  "play_start": "a.mp4",
  "media_path": ".",
  "authored_with": "Brivo Rezevi ${appVersion}",
  "playlist": [
    {
      "type": "video",
      "id": "a.mp4",
      "file": "videos/a.mp4",
      "timeout": 9,
      "next": "gone.mp4",
      "on_start_send": 0,
      "serial_triggers": [
        {
          "receive": 1,
          "jump_to": "gone.mp4"
        }
      ],
      "time_triggers": [
        {
          "elapsed_ms": 9223372036854775807,
          "send": 300
        }
      ]
    },
    {
      "type": "image",
      "id": "logo.png",
      "file": "images/logo.png",
      "volume": 7,
      "timeout": 7,
      "serial_triggers": [],
      "time_triggers": [
        {
          "elapsed_ms": 5,
          "send": 2
        }
      ]
    }
  ]
}`,
    );
    await done();
  });
});
