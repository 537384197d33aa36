// The same UI in Chromium, talking to the browser host over its real channel.
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchChromium, startWebHost, temporaryFolder } from './support/harness.mjs';

const iconPath = new URL('../public/icon.png', import.meta.url);

// A play-root with one picture (32 x 32), a copy of it one folder deeper, and one video of
// made-up bytes.
function makePlayRoot(parent, name) {
  const root = join(parent, name);
  mkdirSync(join(root, 'images', 'deep'), { recursive: true });
  mkdirSync(join(root, 'videos'), { recursive: true });
  copyFileSync(iconPath, join(root, 'images', 'pic.png'));
  copyFileSync(iconPath, join(root, 'images', 'deep', 'pic.png'));
  writeFileSync(join(root, 'videos', 'clip.mp4'), Buffer.from('0123456789'));
  return root;
}

// Node's fetch will not send an Origin of our choosing; a raw request will.
function postFrom(origin, url, body) {
  return new Promise((resolve, reject) => {
    const req = request(url, { method: 'POST', headers: { Origin: origin } }, (res) => {
      res.resume();
      res.on('end', () => resolve(res.statusCode));
    });
    req.on('error', reject);
    req.end(body);
  });
}

describe('browser host', () => {
  let host;
  let browser;
  let page;
  let folders;

  before(async () => {
    folders = temporaryFolder('brivo-e2e-plays-');
    host = await startWebHost();
    browser = await launchChromium();
    page = await browser.context.newPage();
    await page.goto(host.url);
  });

  after(async () => {
    await browser?.close();
    await host?.stop();
    rmSync(folders, { recursive: true, force: true });
  });

  test('the page and the host answer each other over the channel', async () => {
    // The page set its title on start.
    await page.locator('.play-root-picker__card').waitFor();
    await page.waitForFunction(() => document.title === 'Brivo Rezevi');

    const root = makePlayRoot(folders, 'lobby');
    const answers = await page.evaluate(async (path) => {
      const host = window.brivoHost;
      const settle = (promise) => promise.then((ok) => ({ ok }), (err) => ({ err }));
      return {
        valid: await settle(host.invoke('validate_play_root', { path })),
        missing: await settle(host.invoke('validate_play_root', {})),
        unknown: await settle(host.invoke('Validate_play_root', { path })),
      };
    }, root);
    assert.deepEqual(answers.valid, { ok: { valid: true, error: null, video_count: 1, image_count: 1 } });
    assert.deepEqual(answers.missing, {
      err: 'invalid args `path` for command `validate_play_root`: command validate_play_root missing required key path',
    });
    assert.deepEqual(answers.unknown, { err: 'Command Validate_play_root not found' });
  });

  test('media URLs load pictures and ranges only inside granted play-roots', async () => {
    const first = makePlayRoot(folders, 'first');
    const second = makePlayRoot(folders, 'second');
    const result = await page.evaluate(
      async ({ first, second }) => {
        const host = window.brivoHost;
        const picture = (root) =>
          new Promise((resolve) => {
            const img = new Image();
            img.onload = () => resolve(img.naturalWidth);
            img.onerror = () => resolve('refused');
            img.src = host.mediaUrl(`${root}/images/deep/pic.png`);
          });
        const before = await picture(first);
        await host.invoke('register_play_root_asset_scope', { path: first });
        const granted = await picture(first);
        const notYet = await picture(second);
        await host.invoke('register_play_root_asset_scope', { path: second });
        const range = await fetch(host.mediaUrl(`${first}/videos/clip.mp4`), { headers: { Range: 'bytes=2-4' } });
        const climbing = await fetch(host.mediaUrl(`${first}/../second/../../etc/passwd`));
        return {
          before,
          granted,
          notYet,
          secondLater: await picture(second),
          firstStill: await picture(first),
          range: [range.status, range.headers.get('content-range'), await range.text()],
          climbing: climbing.status,
        };
      },
      { first, second },
    );
    assert.deepEqual(result, {
      before: 'refused',
      granted: 32,
      notYet: 'refused',
      secondLater: 32,
      firstStill: 32,
      range: [206, 'bytes 2-4/10', '234'],
      climbing: 403,
    });
  });

  test('a message box is drawn in the page and answers the pressed label', async () => {
    const answer = page.evaluate(() =>
      window.brivoHost.messageBox({
        title: 'Unsaved changes',
        text: 'Save your changes first?',
        kind: 'warning',
        buttons: { yes: 'OK', no: 'No', cancel: 'Cancel' },
      }),
    );
    const dialog = page.getByRole('alertdialog', { name: 'Unsaved changes' });
    await dialog.waitFor();
    assert.equal(await dialog.getByText('Save your changes first?').count(), 1);
    assert.deepEqual(await dialog.getByRole('button').allTextContents(), ['OK', 'No', 'Cancel']);
    // Readable in either scheme: the box takes the theme's panel and text colours.
    for (const [scheme, colours] of [
      ['light', { background: 'rgb(255, 255, 255)', text: 'rgb(26, 29, 33)' }],
      ['dark', { background: 'rgb(30, 33, 38)', text: 'rgb(230, 232, 235)' }],
    ]) {
      await page.emulateMedia({ colorScheme: scheme });
      const shown = await dialog.evaluate((element) => {
        const style = getComputedStyle(element);
        return { background: style.backgroundColor, text: style.color };
      });
      assert.deepEqual(shown, colours, scheme);
    }
    await page.emulateMedia({ colorScheme: null });
    await dialog.getByRole('button', { name: 'No', exact: true }).click();
    assert.equal(await answer, 'No');
    assert.equal(await page.getByRole('alertdialog').count(), 0);
  });

  test('a picker waits for its answer from the test endpoint', async () => {
    const root = makePlayRoot(folders, 'picked');
    await page.getByRole('button', { name: 'Choose play-root folder…' }).click();
    await host.pick({ path: root });
    await page.locator(`.editor-shell[data-play-root="${root}"]`).waitFor();

    const cancelled = page.evaluate(() => window.brivoHost.invoke('pick_play_root_folder'));
    await host.pick({ cancel: true });
    assert.equal(await cancelled, null);
  });

  test('requests from another origin or without the token are refused', async () => {
    const body = JSON.stringify({ host: 'version' });
    assert.equal(await postFrom('http://evil.example', `${host.origin}/ipc?token=${host.token}`, body), 403);
    assert.equal(await postFrom(host.origin, `${host.origin}/ipc?token=${host.token}`, body), 200);
    assert.equal(await postFrom(host.origin, `${host.origin}/ipc?token=wrong`, body), 403);
    assert.equal(await postFrom(host.origin, `${host.origin}/__test/pick`, '{"cancel":true}'), 403);
  });
});
