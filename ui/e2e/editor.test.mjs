import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';

import {
  chromiumForFile,
  editorShellFor,
  hostCallsSettled,
  hostPath,
  makePlayRoot,
  openPlayRootPage,
  playlistText,
  temporaryFolder,
  videoItem as video,
} from './support/harness.mjs';

const repeated = (count) => Array.from({ length: count }, (_, i) => [{ receive: i, jump_to: 'a.mp4' }, { receive: i, jump_to: 'a.mp4' }]).flat();

const mediaFiles = ['videos/a.mp4', 'videos/b.mp4', 'videos/c.mp4', 'images/logo.png'];

const browser = chromiumForFile();

// Opens the play-root in a fresh host and page and waits for the editor.
const openEditor = (root, { configHome, recent = [] } = {}) =>
  openPlayRootPage(browser, root, {
    configHome,
    beforeChoosing: async (page) => {
      for (const path of recent) await page.evaluate((p) => window.brivoHost.invoke('set_last_play_root', { path: p }), hostPath(path));
    },
  });

const dialog = (page) => page.getByRole('alertdialog');
async function answer(page, label) {
  await dialog(page).getByRole('button', { name: label, exact: true }).click();
  await dialog(page).waitFor({ state: 'detached' });
}
const savedIds = (root) => JSON.parse(readFileSync(join(root, 'playlist.brv'), 'utf8')).playlist.map((item) => item.id);
const inspector = (page) => page.locator('.inspector-panel');
// An edit through the inspector: a.mp4's volume set. Selecting is the canvas's part;
// until a test can click a node, the test handle selects.
async function edit(page, volume = 40) {
  await page.evaluate(() => window.brivoEditor.apply('select', 'a.mp4'));
  const box = inspector(page).getByRole('checkbox', { name: 'volume', exact: true });
  if (!(await box.isChecked())) await box.check();
  await inspector(page).getByRole('spinbutton', { name: 'volume', exact: true }).fill(String(volume));
}
async function chooseMenu(page, menu, entry) {
  await page.locator('.menu-bar__label', { hasText: menu }).click();
  await page.locator('.menu-bar__dropdown').getByRole('button', { name: entry, exact: true }).click();
}

describe('saving', () => {
  for (const [count, prompt] of [
    [1, '1 warning — save anyway?'],
    [3, '3 warnings — save anyway?'],
  ]) {
    it(`asks "${prompt}" and writes the items in traversal order`, async () => {
      const root = makePlayRoot(
        mediaFiles,
        playlistText('b.mp4', [video('a.mp4', { serial_triggers: repeated(count) }), video('c.mp4'), video('b.mp4', { next: 'a.mp4' })]),
      );
      const { page, done } = await openEditor(root);
      assert.equal(await page.locator('.canvas-panel__status-count--warning').textContent(), prompt.split(' —')[0]);
      await chooseMenu(page, 'File', 'Save');
      assert.match(await dialog(page).textContent(), new RegExp(prompt));
      await answer(page, 'OK');
      await page.locator('.editor-shell__toast', { hasText: 'Saved' }).waitFor();
      assert.deepEqual(savedIds(root), ['b.mp4', 'a.mp4', 'c.mp4']);
      await done();
    });
  }

  it('keeps hand-written integers beyond 2^53 exact through a save', async () => {
    const root = makePlayRoot(
      mediaFiles,
      "{play_start: 'a.mp4', playlist: [{type: 'video', id: 'a.mp4', file: 'videos/a.mp4', volume: Infinity," +
        ' on_start_send: 9007199254740993, time_triggers: [{elapsed_ms: -9223372036854775808, send: 1}]}]}',
    );
    const { page, done } = await openEditor(root);
    await chooseMenu(page, 'File', 'Save');
    await page.locator('.editor-shell__toast').waitFor();
    const saved = readFileSync(join(root, 'playlist.brv'), 'utf8');
    assert.match(saved, /"volume": 9223372036854775807,/);
    assert.match(saved, /"on_start_send": 9007199254740993,/);
    assert.match(saved, /"elapsed_ms": -9223372036854775808,/);
    await done();
  });

  it('writes nothing when the warning question is cancelled', async () => {
    const text = playlistText('a.mp4', [video('a.mp4', { serial_triggers: repeated(1) })]);
    const root = makePlayRoot(mediaFiles, text);
    const { page, done } = await openEditor(root);
    await chooseMenu(page, 'File', 'Save');
    await answer(page, 'Cancel');
    assert.equal(readFileSync(join(root, 'playlist.brv'), 'utf8'), text);
    await done();
  });

  it('shows the back end refusal in the overlay, counting its texts, without asking', async () => {
    const root = makePlayRoot(mediaFiles, playlistText('', [video('a.mp4'), video('a.mp4', { file: 'videos/gone.mp4' })]));
    const { page, done } = await openEditor(root);
    await chooseMenu(page, 'File', 'Save');
    const overlay = page.locator('.editor-shell__error-overlay');
    await overlay.waitFor();
    assert.equal(await dialog(page).count(), 0);
    const entries = await overlay.locator('li').allTextContents();
    assert.deepEqual(entries, [
      'Duplicate id "a.mp4" is used by more than one item.',
      'play_start is not set — mark one item as the start item.',
      'Item "a.mp4": file "videos/gone.mp4" doesn\'t exist.',
    ]);
    assert.equal(await overlay.locator('.editor-shell__error-title').textContent(), "Can't save — 3 blocking issue(s)");
    await overlay.getByRole('button', { name: 'OK' }).click();
    await overlay.waitFor({ state: 'detached' });
    await done();
  });

  it('clears the unsaved mark, shows the toast for 2.5 s, and a later edit marks it again', async () => {
    const root = makePlayRoot(mediaFiles, playlistText('a.mp4', [video('a.mp4')]));
    const { page, done } = await openEditor(root);
    assert.equal(await page.locator('.summary-strip__value').textContent(), 'a.mp4');
    await edit(page);
    await page.locator('.summary-strip__dirty').waitFor();
    // Timed in the page, so that a slow test process does not stretch or shrink the time.
    await page.evaluate(() => {
      const seen = {};
      window.__toastSeen = seen;
      new MutationObserver(() => {
        const shown = document.querySelector('.editor-shell__toast') !== null;
        if (shown) seen.shownAt ??= performance.now();
        else if (seen.shownAt !== undefined) seen.hiddenAt ??= performance.now();
      }).observe(document.body, { childList: true, subtree: true });
    });
    await chooseMenu(page, 'File', 'Save');
    const toast = page.getByRole('status');
    assert.equal(await toast.textContent(), 'Saved');
    await page.locator('.summary-strip__dirty').waitFor({ state: 'detached' });
    await toast.waitFor({ state: 'detached', timeout: 5000 });
    const { shownAt, hiddenAt } = await page.evaluate(() => window.__toastSeen);
    const shownFor = hiddenAt - shownAt;
    assert.ok(shownFor > 2000 && shownFor < 4000, `toast shown for ${shownFor} ms`);
    // Moving a node on the canvas is no edit of the playlist.
    const node = await page.locator('.react-flow__node').boundingBox();
    await page.mouse.move(node.x + 60, node.y + 40);
    await page.mouse.down();
    await page.mouse.move(node.x + 62, node.y + 42);
    await page.mouse.move(node.x + 120, node.y + 90, { steps: 4 });
    await page.mouse.up();
    await page.waitForFunction(() => window.brivoEditor.state().positions.get('a.mp4').x !== 0);
    assert.equal(await page.locator('.summary-strip__dirty').count(), 0);
    await edit(page, 41);
    await page.locator('.summary-strip__dirty').waitFor();
    await done();
  });
});

// Two hosts on one play-root stand for two windows, or two authors on a shared folder.
describe('a playlist.brv changed by another program', () => {
  const onDisk = (root) => readFileSync(join(root, 'playlist.brv'), 'utf8');
  const saved = (page) => page.locator('.editor-shell__toast').waitFor();

  it('is asked about before a save would overwrite it: Keep editing keeps editing, Overwrite overwrites', async () => {
    const root = makePlayRoot(mediaFiles, playlistText('a.mp4', [video('a.mp4')]));
    const first = await openEditor(root);
    const second = await openEditor(root);
    await edit(first.page, 40);
    await chooseMenu(first.page, 'File', 'Save');
    await saved(first.page);
    const firstChange = onDisk(root);
    assert.match(firstChange, /"volume": 40/);

    await edit(second.page, 60);
    await chooseMenu(second.page, 'File', 'Save');
    await dialog(second.page).waitFor();
    assert.match(await dialog(second.page).textContent(), /playlist\.brv was changed by another program since it was opened\./);
    assert.deepEqual(await dialog(second.page).getByRole('button').allTextContents(), ['Overwrite', 'Keep editing']);
    await answer(second.page, 'Keep editing');
    assert.equal(onDisk(root), firstChange);
    assert.equal(await second.page.locator('.summary-strip__dirty').count(), 1);
    assert.equal(await second.page.locator('.editor-shell__error-overlay').count(), 0);

    await chooseMenu(second.page, 'File', 'Save');
    await answer(second.page, 'Overwrite');
    await saved(second.page);
    assert.match(onDisk(root), /"volume": 60/);

    // The first host's version is gone now, so it is asked in turn; the second holds the
    // version it wrote and saves again without a question.
    await edit(first.page, 41);
    await chooseMenu(first.page, 'File', 'Save');
    await dialog(first.page).waitFor();
    await answer(first.page, 'Keep editing');
    await edit(second.page, 61);
    await second.page.locator('.summary-strip__dirty').waitFor();
    await chooseMenu(second.page, 'File', 'Save');
    await second.page.waitForFunction(() => document.querySelector('.summary-strip__dirty') === null);
    assert.match(onDisk(root), /"volume": 61/);
    assert.equal(await dialog(second.page).count(), 0);
    await first.done();
    await second.done();
  });
});

describe('the unsaved-changes guard', () => {
  const waysOut = {
    'open play-root': {
      leave: (page) => chooseMenu(page, 'File', 'Open play-root…'),
      left: (page) => page.locator('.play-root-picker__card').waitFor(),
    },
    'open recent': {
      leave: (page, other) => chooseMenu(page, 'File', hostPath(other)),
      left: (page, other) => editorShellFor(page, other).waitFor(),
    },
    'close the window': {
      leave: (page) => page.evaluate(() => window.brivoHost.close()),
      left: (page) => page.waitForFunction(() => document.documentElement.dataset.windowClosed === 'true'),
    },
  };

  for (const [way, { leave, left }] of Object.entries(waysOut)) {
    for (const choice of ['OK', 'No', 'Cancel']) {
      it(`${way}: "${choice}"`, async () => {
        const other = makePlayRoot(mediaFiles);
        const root = makePlayRoot(mediaFiles, playlistText('a.mp4', [video('a.mp4')]));
        const before = readFileSync(join(root, 'playlist.brv'), 'utf8');
        const { page, done } = await openEditor(root, { recent: [other] });
        await edit(page);
        await leave(page, other);
        const box = dialog(page);
        await box.waitFor();
        assert.match(await box.textContent(), /Unsaved changes/);
        assert.match(await box.textContent(), /OK = save and exit/);
        await answer(page, choice);
        if (choice === 'Cancel') {
          await hostCallsSettled(page);
          assert.equal(await editorShellFor(page, root).count(), 1);
          assert.equal(await page.locator('.summary-strip__dirty').count(), 1);
        } else {
          await left(page, other);
        }
        const saved = readFileSync(join(root, 'playlist.brv'), 'utf8');
        if (choice === 'OK') assert.match(saved, /"volume": 40/);
        else assert.equal(saved, before);
        await done();
      });
    }
  }

  it('a tab closed with unsaved changes asks first and stays when told to; once saved it closes at once', async () => {
    const root = makePlayRoot(mediaFiles, playlistText('a.mp4', [video('a.mp4')]));
    const { page, done } = await openEditor(root);
    // Typing into the inspector is the author's own gesture, which the browser wants before it asks.
    await edit(page);
    await page.locator('.summary-strip__dirty').waitFor();
    // Either the browser asks, or the tab goes.
    const asked = new Promise((resolve) => {
      page.once('dialog', resolve);
      page.once('close', () => resolve(null));
    });
    await page.close({ runBeforeUnload: true });
    const question = await asked;
    assert.equal(question?.type(), 'beforeunload');
    await question.dismiss();
    assert.equal(await page.evaluate(() => window.brivoEditor.state().isDirty), true);

    await chooseMenu(page, 'File', 'Save');
    await page.locator('.editor-shell__toast').waitFor();
    const dialogs = [];
    page.on('dialog', (d) => {
      dialogs.push(d.type());
      void d.accept();
    });
    const closed = new Promise((resolve) => page.once('close', resolve));
    await page.close({ runBeforeUnload: true });
    await closed;
    assert.deepEqual(dialogs, []);
    await done();
  });

  it('lets the window close at once without unsaved changes', async () => {
    const root = makePlayRoot(mediaFiles, playlistText('a.mp4', [video('a.mp4')]));
    const { page, done } = await openEditor(root);
    await page.locator('.menu-bar__label', { hasText: 'File' }).click();
    await page.locator('.menu-bar__dropdown').getByRole('button', { name: 'Exit' }).click();
    await page.waitForFunction(() => document.documentElement.dataset.windowClosed === 'true');
    assert.equal(await page.locator('body').innerText(), 'You can close this tab.');
    await done();
  });
});

describe('menus', () => {
  it('lists the recent play-roots without the open one, or says there are none', async () => {
    const configHome = temporaryFolder('brivo-e2e-config-');
    const root = makePlayRoot(mediaFiles, playlistText('a.mp4', [video('a.mp4')]));
    let { page, done } = await openEditor(root, { configHome });
    await page.locator('.menu-bar__label', { hasText: 'File' }).click();
    assert.equal(await page.locator('.menu-bar__dropdown-header').textContent(), 'Recent play-roots');
    assert.equal(await page.getByRole('button', { name: 'No recent play-roots' }).isDisabled(), true);
    // A press outside the bar closes the menu, and so does Escape.
    await page.mouse.click(600, 400);
    await page.locator('.menu-bar__dropdown').waitFor({ state: 'detached' });
    await page.locator('.menu-bar__label', { hasText: 'View' }).click();
    await page.locator('.menu-bar__dropdown').waitFor();
    await page.keyboard.press('Escape');
    await page.locator('.menu-bar__dropdown').waitFor({ state: 'detached' });
    await done();

    const other = makePlayRoot(mediaFiles);
    ({ page, done } = await openEditor(other, { configHome }));
    await page.locator('.menu-bar__label', { hasText: 'File' }).click();
    const entries = page.locator('.menu-bar__dropdown .menu-bar__item[title]');
    assert.deepEqual(await entries.evaluateAll((buttons) => buttons.map((b) => b.title)), [hostPath(root)]);
    await done();
  });

  it('shows the version in About', async () => {
    const root = makePlayRoot(mediaFiles, playlistText('a.mp4', [video('a.mp4')]));
    const { page, done } = await openEditor(root);
    await chooseMenu(page, 'Help', 'About');
    assert.match(await dialog(page).textContent(), /About Brivo Rezevi/);
    assert.match(await dialog(page).textContent(), /Brivo Rezevi 0\.1\.0/);
    await answer(page, 'OK');
    await done();
  });
});

describe('status bar', () => {
  it('counts the issues, lists them, and leads to an item', async () => {
    const root = makePlayRoot(mediaFiles, playlistText('', [video('a.mp4', { serial_triggers: repeated(1) })]));
    const { page, done } = await openEditor(root);
    assert.equal(await page.locator('.canvas-panel__status-count--blocking').textContent(), '1 blocking');
    await page.locator('.canvas-panel__status-toggle').click();
    const items = page.locator('.canvas-panel__status-item');
    assert.deepEqual(await items.allTextContents(), [
      'play_start is not set — mark one item as the start item.',
      'Item "a.mp4": duplicate serial_trigger receive byte 0.',
    ]);
    assert.equal(await items.nth(0).isDisabled(), true);
    await page.keyboard.press('Escape');
    await page.locator('.canvas-panel__status-popover').waitFor({ state: 'detached' });
    await page.locator('.canvas-panel__status-toggle').click();
    await items.nth(1).click();
    await page.locator('.canvas-panel__status-popover').waitFor({ state: 'detached' });
    await inspector(page).locator('.inspector-field__value').first().filter({ hasText: 'a.mp4' }).waitFor();

    // The last issue goes while the popover is open, then an issue comes back: the
    // popover stays closed until it is asked for. The inspector is worked by keyboard
    // here, since a press outside the status bar closes the popover.
    await inspector(page).getByRole('radio', { name: 'play_start' }).check();
    await page.locator('.canvas-panel__status-toggle').click();
    await page.locator('.canvas-panel__status-popover').waitFor();
    await inspector(page).locator('.inspector-trigger-row--serial .inspector-delete-btn').first().press('Enter');
    await page.locator('.canvas-panel__status-ok', { hasText: 'No validation issues' }).waitFor();
    await inspector(page).getByRole('button', { name: 'Delete item' }).press('Enter');
    await answer(page, 'OK');
    assert.equal(await page.locator('.canvas-panel__status-count--blocking').textContent(), '1 blocking');
    assert.equal(await page.locator('.canvas-panel__status-popover').count(), 0);
    await done();
  });
});
