import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { chromiumForFile, imageItem as image, makePlayRoot, openPlayRootPage, playlistText, until, videoItem as video } from './support/harness.mjs';

// Screenshots for a person to look at, taken only when asked for.
const shots = process.env.BRIVO_SCREENSHOTS;
const shoot = async (page, name, options = {}) => {
  if (shots) await page.screenshot({ path: `${shots}/${name}.png`, ...options });
};

const browser = chromiumForFile();

// A play-root needs a file in videos/ and one in images/.
async function openEditor(files, playlist, { colorScheme = 'light', viewport } = {}) {
  const root = makePlayRoot([...files, 'videos/spare.mp4', 'images/spare.png'], playlist);
  const errors = [];
  const { page, done: close } = await openPlayRootPage(browser, root, {
    preparePage: async (page) => {
      page.on('pageerror', (error) => errors.push(error));
      await page.emulateMedia({ colorScheme });
      if (viewport) await page.setViewportSize(viewport);
    },
  });
  await page.locator('.canvas-panel__loading').waitFor({ state: 'detached' });
  const done = async () => {
    await close();
    assert.deepEqual(errors, [], 'the page threw nothing');
  };
  return { page, done };
}

const node = (page, id) => page.locator('.react-flow__node', { has: page.locator('.canvas-node__label', { hasText: new RegExp(`^${id.replace(/[.()]/g, '\\$&')}$`) }) });
const nextDropdown = (page) => page.locator('.inspector-panel').getByRole('combobox', { name: 'next', exact: true });
const shownNext = (page) => nextDropdown(page).evaluate((select) => select.selectedOptions[0]?.textContent ?? null);
const documentNow = (page) => page.evaluate(() => JSON.stringify(window.brivoEditor.state().document));

async function selectItem(page, id) {
  await page.evaluate((target) => window.brivoEditor.apply('select', target), id);
  await page.locator('.inspector-panel .inspector-field__value').first().filter({ hasText: id }).waitFor();
}

describe('references that name no item', () => {
  it('show as "(no such item)" in the inspector and as a stub on the canvas, until another target is chosen', async () => {
    const files = ['videos/a.mp4', 'videos/b.mp4'];
    const doc = playlistText('a.mp4', [video('a.mp4', { next: 'R01-99', serial_triggers: [{ receive: 5, jump_to: 'R02-01' }] }), video('b.mp4', { next: 'a.mp4' })]);
    for (const colorScheme of ['light', 'dark']) {
      const { page, done } = await openEditor(files, doc, { colorScheme });
      const before = await documentNow(page);
      await selectItem(page, 'a.mp4');
      assert.equal(await shownNext(page), 'R01-99 (no such item)');
      const jumpTo = page.locator('.inspector-panel').getByRole('combobox', { name: 'jump_to', exact: true });
      assert.equal(await jumpTo.evaluate((select) => select.selectedOptions[0]?.textContent), 'R02-01 (no such item)');
      const stubs = node(page, 'a.mp4').locator('.canvas-node__stub');
      assert.deepEqual(await stubs.allTextContents(), ['R01-99', '5R02-01']);
      assert.equal(await node(page, 'b.mp4').locator('.canvas-node__stub').count(), 0);
      // The stub stands below the node, in view, and is drawn in the warning colour.
      const stub = await stubs.first().boundingBox();
      const frame = await node(page, 'a.mp4').boundingBox();
      assert.ok(stub && frame && stub.y >= frame.y + frame.height && stub.height > 20, JSON.stringify({ stub, frame }));
      const colours = await page.evaluate(() => {
        const label = document.querySelector('.canvas-node__stub-label');
        const probe = document.createElement('span');
        probe.style.color = 'var(--warning-text)';
        label.append(probe);
        const result = [getComputedStyle(label).color, getComputedStyle(probe).color];
        probe.remove();
        return result;
      });
      assert.equal(colours[0], colours[1]);
      await shoot(page, `refs-dangling-next-${colorScheme}`);
      // Showing it changed nothing.
      assert.equal(await documentNow(page), before);
      assert.equal(await page.locator('.summary-strip__dirty').count(), 0);

      if (colorScheme === 'light') {
        await nextDropdown(page).selectOption('b.mp4');
        assert.equal(await until('the next is stored', () => page.evaluate(() => window.brivoEditor.state().document.playlist[0].next)), 'b.mp4');
        await until('only the trigger stub stays', () => node(page, 'a.mp4').locator('.canvas-node__stub').allTextContents(), (texts) => texts.length === 1);
        assert.equal(await shownNext(page), 'b.mp4');
      }
      await done();
    }
  });

  it('are said in the simulator log at the moment the item ends', async () => {
    const doc = playlistText('logo.png', [image('logo.png', { timeout: 1, next: 'R01-99' })]);
    const { page, done } = await openEditor(['images/logo.png'], doc);
    await page.locator('.menu-bar__label', { hasText: 'View' }).click();
    await page.locator('.menu-bar__dropdown').getByRole('button', { name: 'Simulate playback', exact: true }).click();
    await page.getByRole('button', { name: '10×' }).click();
    await page.locator('.simulator-panel__log-line', { hasText: 'started "logo.png" again (no next)' }).first().waitFor();
    const lines = await page.locator('.simulator-panel__log-line').allTextContents();
    const at = lines.findIndex((line) => line.endsWith('next "R01-99" names no item'));
    assert.ok(at > 0, lines.join('\n'));
    assert.match(lines[at - 1], /ended "logo\.png"$/);
    assert.match(lines[at + 1], /started "logo\.png" again \(no next\)$/);
    await done();
  });
});

describe('what a node shows', () => {
  it('cuts a long id in its middle keeping its end, and names a file that differs from the id on a second line', async () => {
    const rightToLeft = 'סרטון פתיחה ארוך מאוד 01';
    const files = ['videos/03 Founders.webm', 'videos/R03-17 closing words of the founders.webm', 'videos/b.mp4'];
    const doc = playlistText('03 Founders.webm(2)', [
      video('03 Founders.webm(2)', { file: 'videos/03 Founders.webm', next: 'R03-17' }),
      video('03 Founders.webm(3)', { file: 'videos/03 Founders.webm', next: 'b.mp4' }),
      video('R03-17', { file: 'videos/R03-17 closing words of the founders.webm', next: 'b.mp4' }),
      video('b.mp4', { next: '03 Founders.webm(2)' }),
      video(rightToLeft, { file: 'videos/b.mp4', next: 'b.mp4' }),
    ]);
    for (const colorScheme of ['light', 'dark']) {
      const { page, done } = await openEditor(files, doc, { colorScheme });
      const look = (id) =>
        node(page, id).evaluate((element) => {
          const part = (selector) => element.querySelector(selector);
          const start = part('.canvas-node__label .middle-cut__start');
          return {
            end: part('.canvas-node__label .middle-cut__end')?.textContent ?? null,
            startCut: start.scrollWidth > start.clientWidth,
            file: part('.canvas-node__file')?.textContent ?? null,
          };
        });
      const twins = [await look('03 Founders.webm(2)'), await look('03 Founders.webm(3)')];
      assert.deepEqual(twins.map((one) => one.end), ['webm(2)', 'webm(3)']);
      assert.deepEqual(twins.map((one) => one.file), ['03 Founders.webm', '03 Founders.webm']);
      assert.deepEqual(await look('R03-17'), { end: null, startCut: false, file: 'R03-17 closing words of the founders.webm' });
      assert.equal((await look('b.mp4')).file, null);
      // A right-to-left name keeps its end on the left.
      const sides = await node(page, rightToLeft).evaluate((element) => {
        const box = (selector) => element.querySelector(`.canvas-node__label ${selector}`).getBoundingClientRect();
        return { end: box('.middle-cut__end').right, start: box('.middle-cut__start').left };
      });
      assert.ok(sides.end <= sides.start + 0.5, JSON.stringify(sides));
      // Nothing of the second line spills out of the node.
      const inside = await node(page, 'R03-17').evaluate((element) => {
        const frame = element.querySelector('.canvas-node').getBoundingClientRect();
        const line = element.querySelector('.canvas-node__file').getBoundingClientRect();
        return line.bottom <= frame.bottom && line.right <= frame.right;
      });
      assert.ok(inside);

      // The start item and the selection, apart and together.
      await shoot(page, `refs-labels-start-not-selected-${colorScheme}`);
      await selectItem(page, 'R03-17');
      await node(page, 'R03-17').locator('.canvas-node--selected').waitFor();
      const frames = await page.evaluate(() => {
        const style = (selector, pseudo) => getComputedStyle(document.querySelector(selector), pseudo);
        return {
          start: style('.canvas-node--play-start', '::before').borderTopStyle,
          selected: style('.canvas-node--selected').boxShadow,
          selectedFrame: style('.canvas-node--selected', '::before').content,
        };
      });
      assert.equal(frames.start, 'dashed');
      assert.notEqual(frames.selected, 'none');
      assert.equal(frames.selectedFrame, 'none');
      await shoot(page, `refs-labels-other-selected-${colorScheme}`);
      await selectItem(page, '03 Founders.webm(2)');
      await node(page, '03 Founders.webm(2)').locator('.canvas-node--selected.canvas-node--play-start').waitFor();
      await shoot(page, `refs-labels-start-selected-${colorScheme}`);
      await done();
    }
  });
});

describe('the simulator column', () => {
  it('keeps its log reachable below a long list of video lengths', async () => {
    const ids = Array.from({ length: 30 }, (_, at) => `clip${String(at + 1).padStart(2, '0')}.mp4`);
    const files = ids.map((id) => `videos/${id}`);
    const doc = playlistText(ids[0], ids.map((id, at) => video(id, { next: ids[(at + 1) % ids.length] })));
    const { page, done } = await openEditor(files, doc, { viewport: { width: 1100, height: 600 } });
    await page.locator('.menu-bar__label', { hasText: 'View' }).click();
    await page.locator('.menu-bar__dropdown').getByRole('button', { name: 'Simulate playback', exact: true }).click();
    await page.locator('.simulator-panel__log-line').first().waitFor();
    await page.getByRole('button', { name: 'Pause', exact: true }).click();
    await page.locator('.simulator-panel__length').nth(29).waitFor({ state: 'attached' });
    const list = await page.locator('.simulator-panel__length-list').boundingBox();
    assert.ok(list.height < 200, `the list is ${list.height} px high`);
    // The log's box lies inside the window, or scrolls into it.
    const log = page.getByRole('log', { name: 'Event log' });
    await log.scrollIntoViewIfNeeded();
    const box = await log.boundingBox();
    const height = page.viewportSize().height;
    assert.ok(box.y >= 0 && box.y + Math.min(box.height, 100) <= height, JSON.stringify({ box, height }));
    await shoot(page, 'refs-simulator-column');
    await done();
  });
});
