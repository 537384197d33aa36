// A whole show built through the UI the way an author builds it, counting the author's
// actions: 40 videos in one loop, 10 images of 8 s between the 10th and 11th video, and
// two serial triggers on the first video, from a play-root with nothing placed yet.
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, it } from 'node:test';

import { chromiumForFile, hostCallsSettled, openPlayRootPage, temporaryFolder, until } from './support/harness.mjs';

const clip = join(dirname(fileURLToPath(import.meta.url)), 'testdata/frame-64x48.webm');
const onePixelPng = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
  'base64',
);
const two = (n) => String(n).padStart(2, '0');
const videos = Array.from({ length: 40 }, (_, at) => `clip ${two(at + 1)}.webm`);
const images = Array.from({ length: 10 }, (_, at) => `slide ${two(at + 1)}.png`);

function emptyPlayRoot() {
  const root = join(temporaryFolder('brivo-e2e-building-'), 'show');
  mkdirSync(join(root, 'videos'), { recursive: true });
  mkdirSync(join(root, 'images'), { recursive: true });
  for (const name of videos) copyFileSync(clip, join(root, 'videos', name));
  for (const name of images) writeFileSync(join(root, 'images', name), onePixelPng);
  writeFileSync(join(root, 'playlist.brv'), JSON.stringify({ play_start: '', media_path: '.', playlist: [] }));
  return root;
}

const browser = chromiumForFile();

describe('building a show', () => {
  it('builds a 40-video loop with images and triggers in a few actions, and saves it', async () => {
    const root = emptyPlayRoot();
    const { page, done } = await openPlayRootPage(browser, root, {
      preparePage: (page) => page.setViewportSize({ width: 1920, height: 1080 }),
    });
    let actions = 0;
    // Each call is one thing the author does: a click, a key chord, a drag, typing a value.
    const act = async (step) => {
      actions++;
      await step();
    };
    const row = (name) => page.locator('.library-panel__item', { has: page.locator('.library-panel__item-name', { hasText: name }) });
    const node = (id) => page.locator('.react-flow__node', { has: page.locator('.canvas-node__label', { hasText: id }) });
    const inspector = page.locator('.inspector-panel');
    const menu = async (label, entry) => {
      await act(() => page.locator('.menu-bar__label', { hasText: label }).click());
      await act(() => page.locator('.menu-bar__dropdown').getByRole('button', { name: entry, exact: true }).click());
    };
    const area = () => page.locator('.canvas-panel__dropzone').boundingBox();
    const centre = async (locator) => {
      const box = await locator.boundingBox();
      return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    };
    const dragLink = async (from, to) => {
      const dot = await centre(node(from).locator('.canvas-node__link-dot'));
      const target = await centre(node(to));
      await act(async () => {
        await page.mouse.move(dot.x, dot.y);
        await page.mouse.down();
        await page.mouse.move(target.x, target.y, { steps: 10 });
        await page.mouse.up();
      });
    };
    const state = () => page.evaluate(() => window.brivoEditor.state());
    const itemOf = async (id) => (await state()).document.playlist.find((item) => item.id === id);

    // The videos: one click, the section's Ctrl+A, one drag; then linked into a loop.
    await act(() => row(videos[0]).click());
    await act(() => page.keyboard.press('ControlOrMeta+a'));
    const canvas = await area();
    await act(() => row(videos[0]).dragTo(page.locator('.canvas-panel__dropzone'), { targetPosition: { x: 30, y: 40 } }));
    const placed = async () => (await state()).document.playlist.length;
    await until('40 placed', placed, (count) => count === 40);
    await menu('Edit', 'Link in order as a loop');
    // Room for the images beside the videos: one zoom out with Ctrl and the wheel, about
    // the videos' top-left corner.
    await act(async () => {
      await page.mouse.move(canvas.x + 30, canvas.y + 40);
      await page.keyboard.down('Control');
      await page.mouse.wheel(0, 500);
      await page.keyboard.up('Control');
    });
    const transform = () => page.evaluate(() => document.querySelector('.react-flow__viewport').style.transform);
    let last = null;
    await until('the view stands still', async () => [last, (last = await transform())], ([before, now]) => before === now && now.includes('scale(0.5'));
    await until('the loop', () => itemOf(videos[39]), (item) => item?.next === videos[0]);

    // The images, dropped to the right of the videos, all given 8 s at once and linked in order.
    await act(() => row(images[0]).click());
    await act(() => page.keyboard.press('ControlOrMeta+a'));
    if (process.env.BRIVO_SHOTS) await page.screenshot({ path: `${process.env.BRIVO_SHOTS}/building-videos.png` });
    // Beside the second row, clear of the find box at the top.
    const rightmost = await node(videos[13]).boundingBox();
    const drop = { x: rightmost.x + rightmost.width + 60 - canvas.x, y: rightmost.y - canvas.y };
    await act(() => row(images[0]).dragTo(page.locator('.canvas-panel__dropzone'), { targetPosition: drop }));
    await until('50 placed', placed, (count) => count === 50);
    assert.equal(await inspector.locator('.inspector-panel__group-count').textContent(), '10 items selected');
    const timeout = inspector.getByRole('spinbutton', { name: 'timeout (s)', exact: true });
    await act(() => timeout.click({ clickCount: 3 }));
    await act(() => timeout.pressSequentially('8'));
    await until('8 s everywhere', state, (now) => now.document.playlist.filter((item) => item.type === 'image').every((item) => item.timeout === 8));
    await menu('Edit', 'Link in order');

    // Between the 10th and the 11th video: two links dragged from the lower dots.
    await dragLink(videos[9], images[0]);
    await dragLink(images[9], videos[10]);
    await until('spliced in', () => itemOf(images[9]), (item) => item?.next === videos[10]);

    // The first video starts the show and takes two serial triggers.
    await act(() => node(videos[0]).click());
    await act(() => inspector.getByRole('radio', { name: 'play_start' }).check());
    for (const [receive, target] of [['1', videos[19]], ['2', images[0]]]) {
      // "+ add" hands the keyboard to the new row's byte.
      await act(() => inspector.getByRole('button', { name: '+ add', exact: true }).first().click());
      await act(() => page.keyboard.type(receive));
      // Opening the list and choosing from it: two actions.
      actions++;
      await act(() => inspector.getByRole('combobox', { name: 'jump_to', exact: true }).last().selectOption(target));
    }
    if (process.env.BRIVO_SHOTS) await page.screenshot({ path: `${process.env.BRIVO_SHOTS}/building-done.png` });
    await menu('File', 'Save');
    await page.locator('.editor-shell__toast').waitFor();
    await hostCallsSettled(page);

    const saved = JSON.parse(readFileSync(join(root, 'playlist.brv'), 'utf8'));
    const order = [...videos.slice(0, 10), ...images, ...videos.slice(10)];
    assert.equal(saved.play_start, videos[0]);
    assert.deepEqual(saved.playlist.map((item) => item.id), order, 'saved in playing order');
    assert.deepEqual(
      saved.playlist.map((item) => item.next),
      order.map((_, at) => order[(at + 1) % order.length]),
      'one loop through all fifty',
    );
    assert.ok(saved.playlist.filter((item) => item.type === 'image').every((item) => item.timeout === 8));
    assert.deepEqual(saved.playlist[0].serial_triggers, [
      { receive: 1, jump_to: videos[19] },
      { receive: 2, jump_to: images[0] },
    ]);
    console.log(`the show took ${actions} actions`);
    assert.ok(actions < 30, `${actions} actions`);
    await done();
    rmSync(dirname(root), { recursive: true, force: true });
  });
});
