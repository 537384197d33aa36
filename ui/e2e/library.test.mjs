import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, it } from 'node:test';

import { chromiumForFile, openPlayRootPage, temporaryFolder, until } from './support/harness.mjs';
import { emulateSystem } from './support/systems.mjs';

const clip = join(dirname(fileURLToPath(import.meta.url)), 'testdata/frame-64x48.webm');
const onePixelPng = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
  'base64',
);
// Every character that a media URL has to escape, in the folder and in the file names.
const awkward = 'Plays #1 %41 ?ü';
const clipName = 'clip #2 %41?é.webm';
const pictureName = 'pic #1 %?ß.png';

// A play-root in a folder whose own name needs escaping; `files` maps relative paths to
// their content (a path to copy, or bytes).
function playRoot(files, items = []) {
  const root = join(temporaryFolder('brivo-e2e-library-'), awkward);
  for (const [relative, content] of Object.entries(files)) {
    const file = join(root, relative);
    mkdirSync(dirname(file), { recursive: true });
    if (typeof content === 'string') copyFileSync(content, file);
    else writeFileSync(file, content);
  }
  writeFileSync(join(root, 'playlist.brv'), JSON.stringify({ play_start: items[0]?.id ?? '', playlist: items }));
  return root;
}
const item = (type, id, file) => ({ type, id, file, serial_triggers: [], time_triggers: [], ...(type === 'image' ? { timeout: 5 } : {}) });

const browser = chromiumForFile();

// Every state the preview box shows, in order, so a test can tell what came first.
function recordPreviews() {
  window.previewsSeen = [];
  const seen = () => {
    const box = document.querySelector('.library-panel__preview');
    const now = !box ? 'none' : box.querySelector('img') ? `img:${box.querySelector('img').getAttribute('src').slice(0, 23)}` : box.textContent;
    if (window.previewsSeen.at(-1) !== now) window.previewsSeen.push(now);
  };
  new MutationObserver(seen).observe(document, { subtree: true, childList: true, characterData: true });
}

async function openEditor(root, { system, viewport } = {}) {
  const errors = [];
  const requests = [];
  const { page, done: close } = await openPlayRootPage(browser, root, {
    preparePage: async (page) => {
      if (viewport) await page.setViewportSize(viewport);
      if (system) await emulateSystem(page, system);
      // The UI's own diagnostic lines; the browser adds its own for failed loads.
      page.on('console', (message) => message.type() === 'error' && message.text().startsWith('[useVideoThumbnail]') && errors.push(message.text()));
      page.on('request', (request) => requests.push({ url: request.url(), body: request.postData() }));
      await page.addInitScript(recordPreviews);
    },
  });
  await page.locator('.library-panel__header').waitFor();
  const row = (name) => page.locator('.library-panel__item', { has: page.locator('.library-panel__item-name', { hasText: name }) });
  // Hovers a row from outside the panel and waits for the preview to settle on `until`.
  const hover = async (name, until) => {
    await page.mouse.move(600, 300);
    await page.locator('.library-panel__preview').waitFor({ state: 'detached' });
    await page.evaluate(() => void (window.previewsSeen = []));
    await row(name).hover();
    await page.waitForFunction((last) => window.previewsSeen.at(-1)?.startsWith(last), until);
    return page.evaluate(() => window.previewsSeen);
  };
  const thumbnailCommands = () =>
    requests.filter((r) => r.body?.includes('generate_video_thumbnail')).map((r) => JSON.parse(r.body));
  const mediaRequests = (name) => requests.filter((r) => r.url.includes('/media/') && r.url.includes(encodeURIComponent(name)));
  const mediaUrlOf = (path) => page.evaluate((p) => window.brivoHost.mediaUrl(p), path);
  const done = async () => {
    await close();
    rmSync(dirname(root), { recursive: true, force: true });
  };
  return { page, row, hover, errors, thumbnailCommands, mediaRequests, mediaUrlOf, done };
}

describe('library panel', () => {
  it('lists a real play-root with marks, drags its payload and previews on Linux', async () => {
    const root = playRoot(
      { [`videos/${clipName}`]: clip, 'videos/a.mp4': clip, [`images/${pictureName}`]: onePixelPng, 'images/logo.png': onePixelPng },
      [item('video', 'a.mp4', 'videos/a.mp4'), item('video', 'a.mp4(2)', 'videos/a.mp4'), item('image', 'logo.png', 'images/logo.png')],
    );
    const { page, row, hover, errors, thumbnailCommands, done } = await openEditor(root);
    const texts = (selector) => page.locator(selector).allTextContents();
    assert.deepEqual(await texts('.library-panel__section-title'), ['Videos 2', 'Images 2']);
    assert.deepEqual(await texts('.library-panel__item-name'), ['a.mp4', clipName, 'logo.png', pictureName]);
    assert.deepEqual(await texts('.library-panel__item--placed .library-panel__item-name'), ['a.mp4', 'logo.png']);
    assert.deepEqual(await texts('.library-panel__item-check'), ['✓', '✓']);

    // A picture whose path needs every kind of escaping loads through its media URL.
    await hover(pictureName, 'img:');
    assert.equal(await page.locator('.library-panel__preview img').evaluate((img) => img.naturalWidth), 1);

    // The back end decodes a frame of the real WebM: asked once, then cached for the next hover.
    assert.deepEqual(await hover(clipName, 'img:'), ['Loading preview…', 'img:data:image/png;base64,i']);
    const size = await page.locator('.library-panel__preview img').evaluate((img) => [img.naturalWidth, img.naturalHeight]);
    assert.deepEqual(size, [64, 48]);
    assert.deepEqual(await hover(clipName, 'img:'), ['img:data:image/png;base64,i']);
    const asked = (name) => thumbnailCommands().filter((call) => call.args.filePath.endsWith(`/videos/${name}`));
    assert.deepEqual(asked(clipName), [{ command: 'generate_video_thumbnail_linux', args: { filePath: `${root}/videos/${clipName}` } }]);
    // The canvas nodes of the same real video show its picture too.
    const nodePictures = page.locator('.canvas-node__thumb[src^="data:image/png;base64,"]');
    await nodePictures.nth(1).waitFor();
    assert.equal(await nodePictures.count(), 2);
    assert.ok(asked('a.mp4').length >= 1);
    assert.deepEqual(errors, []);

    // What the drag carries, read while it starts, after the row has written it.
    await page.evaluate(() => {
      document.addEventListener(
        'dragstart',
        (event) =>
          void (window.dragSeen = { payload: event.dataTransfer.getData('application/brivo-item'), effect: event.dataTransfer.effectAllowed }),
        { once: true },
      );
    });
    await row(clipName).dragTo(page.locator('.canvas-panel'));
    const drag = await page.evaluate(() => window.dragSeen);
    assert.deepEqual(JSON.parse(drag.payload), { relativePath: `videos/${clipName}`, kind: 'video' });
    assert.equal(drag.effect, 'copy');
    // The canvas took it: the row stays, now marked as placed.
    await row(clipName).locator('.library-panel__item-check').waitFor();
    assert.equal(await row(clipName).count(), 1);

    await page.mouse.move(600, 300);
    await page.locator('.library-panel__preview').waitFor({ state: 'detached' });
    await done();
  });

  it('turns the preview to the other side of the pointer near the right and bottom edges', async () => {
    const names = Array.from({ length: 20 }, (_, i) => `v${String(i).padStart(2, '0')}.mp4`);
    const root = playRoot(Object.fromEntries([...names.map((n) => [`videos/${n}`, clip]), ['images/logo.png', onePixelPng]]));
    // 320 px wide: a pointer at x = 120 over the library is 200 px from the right edge.
    const { page, row, done } = await openEditor(root, { viewport: { width: 320, height: 480 } });
    // The first row, and the lowest row wholly in the window.
    const tops = await page.locator('.library-panel__item').evaluateAll((rows) => rows.map((r) => r.getBoundingClientRect().bottom));
    const lowest = names[tops.findLastIndex((bottom) => bottom < 480)];
    for (const [name, below] of [
      [names[0], true],
      [lowest, false],
    ]) {
      const box = await row(name).boundingBox();
      const y = Math.round(box.y + box.height / 2);
      assert.equal(480 - y < 256, !below, `${name} at y = ${y}`);
      await page.mouse.move(120, y);
      const preview = await page.locator('.library-panel__preview').boundingBox();
      assert.ok(Math.abs(preview.x + preview.width - 104) < 1, `right edge ${preview.x + preview.width}`);
      if (below) assert.ok(Math.abs(preview.y - (y + 16)) < 1, `top ${preview.y}`);
      else assert.ok(Math.abs(preview.y + preview.height - (y - 16)) < 1, `bottom ${preview.y + preview.height}`);
    }
    await done();
  });

  it('a click on a row, or Enter on it, selects the items placed from its file in turn and brings each into view', async () => {
    const root = playRoot({ 'videos/a.mp4': clip, 'videos/b.mp4': clip, 'images/logo.png': onePixelPng }, [
      item('video', 'a.mp4', 'videos/a.mp4'),
      ...Array.from({ length: 10 }, (_, i) => item('video', `b${i}`, 'videos/b.mp4')),
      item('video', 'a.mp4(2)', 'videos/a.mp4'),
    ]);
    const { page, row, done } = await openEditor(root);
    const selected = () => page.evaluate(() => window.brivoEditor.state().selectedId);
    const area = await page.locator('.canvas-panel__dropzone').boundingBox();
    const inMiddle = async (id) => {
      const label = page.locator('.canvas-node__label', { hasText: new RegExp(`^${id.replace(/[.()]/g, '\\$&')}$`) });
      const at = await label.boundingBox();
      return Math.abs(at.x + at.width / 2 - (area.x + area.width / 2)) < 2;
    };
    for (const [name, id] of [
      ['a.mp4', 'a.mp4'],
      ['a.mp4', 'a.mp4(2)'],
      ['a.mp4', 'a.mp4'],
      ['logo.png', 'a.mp4'],
    ]) {
      await row(name).click();
      assert.equal(await selected(), id, `after a click on ${name}`);
      await until(`${id} is brought into view`, () => inMiddle(id));
    }

    // From the keyboard: Tab reaches the rows in order, Enter does what a click does.
    await page.locator('.library-panel__header').click();
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.querySelector('.library-panel__item-name')?.textContent), 'b.mp4');
    await page.keyboard.press('Enter');
    assert.equal(await selected(), 'b0');
    await page.keyboard.press('Enter');
    assert.equal(await selected(), 'b1');
    await until('b1 is brought into view', () => inMiddle('b1'));
    await done();
  });

  it('Shift+click picks a range, Ctrl+A its whole section, and a drag from a picked row carries them all in order', async () => {
    const names = ['a.mp4', 'b.mp4', 'c.mp4', 'd.mp4'];
    const root = playRoot(Object.fromEntries([...names.map((n) => [`videos/${n}`, Buffer.from('x')]), ['images/logo.png', onePixelPng]]));
    const { page, row, done } = await openEditor(root);
    const picked = () => page.locator('.library-panel__item--selected .library-panel__item-name').allTextContents();
    await row('b.mp4').click();
    await row('d.mp4').click({ modifiers: ['Shift'] });
    assert.deepEqual(await picked(), ['b.mp4', 'c.mp4', 'd.mp4']);
    // The names' text is not marked by the Shift+click.
    assert.equal(await page.evaluate(() => window.getSelection().toString()), '');

    await page.evaluate(() => {
      document.addEventListener('dragstart', (event) => void (window.dragSeen = event.dataTransfer.getData('application/brivo-item')), { once: true });
    });
    await row('c.mp4').dragTo(page.locator('.canvas-panel'));
    const carried = JSON.parse(await page.evaluate(() => window.dragSeen));
    assert.deepEqual(carried.items, ['b.mp4', 'c.mp4', 'd.mp4'].map((n) => ({ relativePath: `videos/${n}`, kind: 'video' })));
    // The first file rides in the single entry's keys, so the canvas places at least it.
    await row('b.mp4').locator('.library-panel__item-check').waitFor();

    await row('b.mp4').click({ modifiers: ['Control'] });
    assert.deepEqual(await picked(), ['c.mp4', 'd.mp4']);
    await page.keyboard.press('Control+a');
    assert.deepEqual(await picked(), names);
    assert.equal(await page.evaluate(() => window.getSelection().toString()), '', 'the page kept its own select-all');
    await done();
  });

  it('shows names as written in the library, canvas, summary and simulator log, their reordering characters as markers, and greys a file whose name is not UTF-8', async () => {
    const bidi = '\u202ecod.exe.mp4';
    const root = playRoot({ [`videos/${bidi}`]: clip, 'images/logo.png': onePixelPng }, [
      item('video', '\u202eevil', `videos/${bidi}`),
      item('image', 'logo.png', 'images/logo.png'),
    ]);
    // A name of bytes that are not UTF-8, as another system may leave on a shared disk.
    writeFileSync(Buffer.concat([Buffer.from(`${root}/videos/bad`), Buffer.from([0xff]), Buffer.from('.mp4')]), 'x');
    const { page, row, done } = await openEditor(root);
    const shown = '⟨U+202E⟩cod.exe.mp4';
    assert.deepEqual(await page.locator('.library-panel__item-name').allTextContents(), ['bad\ufffd.mp4', shown, 'logo.png']);

    // Drawn in the order written: the marker first, then "c" left of the final "4".
    const order = await row(shown).locator('bdi').evaluate((bdi) => {
      const marker = bdi.querySelector('.shown-name__hidden').getBoundingClientRect().left;
      const text = [...bdi.childNodes].find((node) => node.nodeType === Node.TEXT_NODE);
      const at = (offset) => {
        const range = document.createRange();
        range.setStart(text, offset);
        range.setEnd(text, offset + 1);
        return range.getBoundingClientRect().left;
      };
      return { text: text.data, marker, first: at(0), last: at(text.data.length - 1) };
    });
    assert.equal(order.text, 'cod.exe.mp4');
    assert.ok(order.marker < order.first && order.first < order.last, JSON.stringify(order));
    assert.deepEqual(await page.locator('.canvas-node__label').allTextContents(), ['⟨U+202E⟩evil', 'logo.png']);
    assert.equal(await page.locator('.summary-strip__value').textContent(), '⟨U+202E⟩evil');

    // The file that a playlist cannot name: greyed, with the hint, and no drag.
    const bad = row('bad\ufffd.mp4');
    assert.match(await bad.getAttribute('class'), /library-panel__item--unusable/);
    assert.equal(await bad.getAttribute('title'), 'rename this file: its name is not valid UTF-8');
    assert.equal(await bad.getAttribute('draggable'), 'false');
    await bad.dragTo(page.locator('.canvas-panel'));
    assert.equal(await page.locator('.canvas-node').count(), 2);

    // The simulator's log: the id keeps to its place, the words after it stay after it.
    await page.locator('.menu-bar__label', { hasText: 'View' }).click();
    await page.locator('.menu-bar__dropdown').getByRole('button', { name: 'Simulate playback', exact: true }).click();
    const line = page.locator('.simulator-panel__log-line', { hasText: 'started' }).first();
    await line.waitFor();
    assert.equal(await line.textContent(), '00:00.000  started "⟨U+202E⟩evil" (play_start)');
    const placed = await line.evaluate((element) => {
      const id = element.querySelector('bdi').getBoundingClientRect();
      const after = document.createRange();
      after.setStart(element.lastChild, 2);
      after.setEnd(element.lastChild, 3);
      const rest = after.getBoundingClientRect();
      // The narrow panel may wrap the line: then the rest comes on a line below.
      return { after: rest.top >= id.bottom - 2 || (Math.abs(rest.top - id.top) < 2 && rest.left >= id.right - 1), id: id.toJSON(), rest: rest.toJSON() };
    });
    assert.ok(placed.after, JSON.stringify(placed));
    await done();
  });

  it('a long list scrolls with the panel as a whole and draws the rows in view', async () => {
    const videos = Array.from({ length: 1000 }, (_, i) => `v${String(i).padStart(4, '0')}.mp4`);
    const images = Array.from({ length: 300 }, (_, i) => `i${String(i).padStart(3, '0')}.png`);
    const files = Object.fromEntries([...videos.map((n) => [`videos/${n}`, Buffer.from('x')]), ...images.map((n) => [`images/${n}`, onePixelPng])]);
    const root = playRoot(files, [item('video', 'v0500.mp4', 'videos/v0500.mp4')]);
    const { page, row, hover, done } = await openEditor(root);
    const panel = page.locator('.library-panel');
    const drawn = () => page.locator('.library-panel__item').count();
    assert.deepEqual(await page.locator('.library-panel__section-title').allTextContents(), ['Videos 1000', 'Images 300']);
    assert.ok((await drawn()) < 100, `${await drawn()} rows drawn`);

    // The panel is as tall as with every row in it, and each row stands in its place.
    const rowHeight = (await row('v0000.mp4').boundingBox()).height;
    const height = await panel.evaluate((element) => element.scrollHeight);
    assert.ok(height > 1300 * rowHeight && height < 1300 * rowHeight + 300, `${height} for rows of ${rowHeight}`);
    await panel.evaluate((element, h) => void (element.scrollTop = element.querySelector('.library-panel__list').offsetTop + 500 * h - 200), rowHeight);
    const middle = await row('v0500.mp4').boundingBox();
    const next = await row('v0501.mp4').boundingBox();
    assert.equal(next.y - middle.y, rowHeight);
    assert.equal(await row('v0500.mp4').locator('.library-panel__item-check').count(), 1);
    // Not a video (one byte): the back end answers null.
    assert.deepEqual(await hover('v0501.mp4', 'Preview unavailable'), ['Loading preview…', 'Preview unavailable']);

    await panel.evaluate((element) => void (element.scrollTop = element.scrollHeight));
    const last = await row('i299.png').boundingBox();
    const bottom = await panel.evaluate((element) => element.getBoundingClientRect().bottom);
    assert.ok(last.y + last.height <= bottom && last.y + last.height > bottom - 40, `last row ends at ${last.y + last.height}, panel at ${bottom}`);
    assert.ok((await drawn()) < 100);
    await done();
  });

  it('on another system grabs a real frame once, and reports each bad video in one log line', async () => {
    const root = playRoot({
      [`videos/${clipName}`]: clip,
      'videos/broken.webm': Buffer.from('not a video'),
      'videos/empty.webm': Buffer.alloc(0),
      'videos/gone.webm': clip,
      'images/logo.png': onePixelPng,
    });
    const { page, row, hover, errors, thumbnailCommands, mediaRequests, mediaUrlOf, done } = await openEditor(root, { system: 'freebsd' });
    const seen = await hover(clipName, 'img:');
    assert.deepEqual(seen, ['Loading preview…', 'img:data:image/jpeg;base64,']);
    const size = await page.locator('.library-panel__preview img').evaluate((img) => [img.naturalWidth, img.naturalHeight]);
    assert.deepEqual(size, [64, 48]);
    const fetched = mediaRequests(clipName).length;
    assert.ok(fetched > 0);
    // Cached: the picture is there on the first drawing, and the file is not read again.
    assert.deepEqual(await hover(clipName, 'img:'), ['img:data:image/jpeg;base64,']);
    assert.equal(mediaRequests(clipName).length, fetched);

    // A file removed while the editor is open leaves the library: the editor follows the disk.
    rmSync(join(root, 'videos/gone.webm'));
    await row('gone.webm').waitFor({ state: 'detached' });
    for (const name of ['broken.webm', 'empty.webm']) {
      await hover(name, 'Preview unavailable');
      const url = await mediaUrlOf(`${root}/videos/${name}`);
      const lines = errors.filter((line) => line.endsWith(` for ${url}`));
      assert.equal(lines.length, 1, `${name}: ${errors}`);
      assert.match(lines[0], /^\[useVideoThumbnail\] video element error: code=\d message=".*" networkState=\d readyState=\d for /);
      const asked = mediaRequests(name).length;
      assert.deepEqual(await hover(name, 'Preview unavailable'), ['Preview unavailable']);
      assert.equal(mediaRequests(name).length, asked);
    }
    assert.equal(errors.length, 2, errors.join('\n'));
    assert.deepEqual(thumbnailCommands(), []);
    await done();
  });

  for (const [system, command, line] of [
    // Every build has both commands; off their own system they answer null, which is no
    // failure to log.
    ['windows', 'generate_video_thumbnail_windows', null],
    ['macos', 'generate_video_thumbnail_macos', null],
  ]) {
    it(`on ${system} asks ${command} with the file's path and shows its answer`, async () => {
      const root = playRoot({ [`videos/${clipName}`]: clip, 'images/logo.png': onePixelPng });
      const { hover, errors, thumbnailCommands, mediaRequests, mediaUrlOf, done } = await openEditor(root, { system });
      assert.deepEqual(await hover(clipName, 'Preview unavailable'), ['Loading preview…', 'Preview unavailable']);
      assert.deepEqual(thumbnailCommands(), [{ command, args: { filePath: `${root}/videos/${clipName}` } }]);
      assert.deepEqual(mediaRequests(clipName), [], 'the page itself reads nothing of the video');
      assert.deepEqual(await hover(clipName, 'Preview unavailable'), ['Preview unavailable']);
      assert.equal(thumbnailCommands().length, 1);
      assert.deepEqual(errors, line ? [line(await mediaUrlOf(`${root}/videos/${clipName}`))] : []);
      await done();
    });
  }
});
