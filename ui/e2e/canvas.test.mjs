import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { chromiumForFile, imageItem as image, makePlayRoot, openPlayRootPage, playlistText, until, videoItem as video, viewAtRest } from './support/harness.mjs';

const mediaFiles = ['videos/a.mp4', 'videos/b.mp4', 'videos/c.mp4', 'images/logo.png'];

const browser = chromiumForFile();

async function openCanvas(playlist, { files = mediaFiles, colorScheme = 'light', initScript } = {}) {
  const root = makePlayRoot(files, playlist);
  const errors = [];
  const { page, done: close } = await openPlayRootPage(browser, root, {
    preparePage: async (page) => {
      page.on('pageerror', (error) => errors.push(error));
      await page.emulateMedia({ colorScheme });
      if (initScript) await page.addInitScript(initScript);
    },
  });
  await page.locator('.canvas-panel__dropzone').waitFor();
  await page.locator('.canvas-panel__loading').waitFor({ state: 'detached' });
  const done = async () => {
    await close();
    assert.deepEqual(errors, [], 'the page threw nothing');
  };
  return { page, done };
}

const node = (page, id) =>
  page.locator('.react-flow__node', {
    has: page.locator('.canvas-node__label', { hasText: new RegExp(`^${id.replace(/[.()]/g, '\\$&')}$`) }),
  });
const editorState = (page) =>
  page.evaluate(() => {
    const state = window.brivoEditor.state();
    return { ids: state.document.playlist.map((item) => item.id), positions: Object.fromEntries(state.positions), selectedId: state.selectedId };
  });
const viewport = (page) =>
  page.locator('.react-flow__viewport').evaluate((element) => {
    const m = new DOMMatrix(getComputedStyle(element).transform);
    return { x: m.e, y: m.f, zoom: m.a };
  });
const frames = (page, n = 2) =>
  page.evaluate((count) => new Promise((resolve) => {
    const step = (left) => (left === 0 ? resolve() : requestAnimationFrame(() => step(left - 1)));
    step(count);
  }), n);
const unsavedShown = async (page) => (await page.locator('.summary-strip').textContent()).includes('● unsaved');

// Drops onto the canvas at a window point, the way a drag from the library ends.
async function dropAt(page, point, entries, files = []) {
  await page.evaluate(
    ({ x, y, entries, files }) => {
      const data = new DataTransfer();
      // A DataTransfer made by a page ignores dropEffect; note what the canvas asks for.
      Object.defineProperty(data, 'dropEffect', { set: (effect) => (window.lastDropEffect = effect), get: () => 'none' });
      for (const [type, value] of Object.entries(entries)) data.setData(type, value);
      for (const name of files) data.items.add(new File(['x'], name, { type: 'video/mp4' }));
      const target = document.elementFromPoint(x, y);
      const options = { bubbles: true, cancelable: true, clientX: x, clientY: y, dataTransfer: data };
      target.dispatchEvent(new DragEvent('dragenter', options));
      const over = new DragEvent('dragover', options);
      target.dispatchEvent(over);
      window.dragOverAccepted = over.defaultPrevented;
      target.dispatchEvent(new DragEvent('drop', options));
    },
    { ...point, entries, files },
  );
}

describe('canvas', () => {
  it('lays the items out on a circle in traversal order and draws their edges', async () => {
    const { page, done } = await openCanvas(
      playlistText('b.mp4', [
        video('a.mp4', { next: 'b.mp4', serial_triggers: [{ receive: 7, jump_to: 'a.mp4' }] }),
        video('b.mp4', { next: 'logo.png', reversed_file: 'videos/c.mp4' }),
        image('logo.png', { next: 'a.mp4' }),
      ]),
    );
    const place = async (id) =>
      node(page, id).evaluate((element) => {
        const m = new DOMMatrix(getComputedStyle(element).transform);
        return [Math.round(m.e), Math.round(m.f)];
      });
    // Traversal b, logo, a on a circle of radius 180 around (180, 180), clockwise from the top.
    assert.deepEqual(await place('b.mp4'), [180, 0]);
    assert.deepEqual(await place('logo.png'), [336, 270]);
    assert.deepEqual(await place('a.mp4'), [24, 270]);

    assert.equal(await node(page, 'b.mp4').locator('.canvas-node__badge--start').textContent(), '▶ start');
    assert.equal(await node(page, 'b.mp4').locator('.canvas-node__badge--reverse').textContent(), '⏪ reverse');
    assert.equal(await page.locator('.canvas-node__badge').count(), 2);
    // A video without a thumbnail shows the icon box; an image that cannot be read an empty picture.
    assert.equal(await node(page, 'a.mp4').locator('.canvas-node__icon').textContent(), '🎬');
    await node(page, 'logo.png').locator('div.canvas-node__thumb').waitFor();
    assert.equal(await node(page, 'logo.png').locator('.canvas-node__icon, img').count(), 0);
    assert.match(await node(page, 'b.mp4').locator('.canvas-node').getAttribute('class'), /canvas-node--play-start/);
    assert.equal(await page.locator('.canvas-node--play-start').count(), 1);

    const edges = await page.locator('.canvas-edge').evaluateAll((groups) =>
      groups.map((group) => {
        const paths = [...group.querySelectorAll('path')];
        const gradient = group.querySelector('linearGradient');
        return {
          gradient: gradient.id,
          strokes: paths.map((path) => path.getAttribute('stroke')),
          dash: getComputedStyle(paths[0]).strokeDasharray,
          marker: paths.map((path) => path.getAttribute('marker-end')),
          drawn: paths.every((path) => path.getTotalLength() > 0),
        };
      }),
    );
    const byGradient = Object.fromEntries(edges.map((edge) => [edge.gradient, edge]));
    assert.deepEqual(Object.keys(byGradient).sort(), [
      'edge-gradient-next-a.mp4',
      'edge-gradient-next-b.mp4',
      'edge-gradient-next-logo.png',
      'edge-gradient-serial-a.mp4-0',
    ]);
    for (const edge of edges) {
      assert.deepEqual(edge.strokes, [`url("#${edge.gradient}")`, `url("#${edge.gradient}")`]);
      assert.ok(edge.drawn);
    }
    assert.equal(byGradient['edge-gradient-serial-a.mp4-0'].dash, '9px, 6px');
    assert.equal(byGradient['edge-gradient-next-a.mp4'].dash, 'none');
    assert.deepEqual(byGradient['edge-gradient-serial-a.mp4-0'].marker, ['url("#canvas-arrowhead-serial")', null]);
    assert.deepEqual(byGradient['edge-gradient-next-b.mp4'].marker, ['url("#canvas-arrowhead-next")', null]);

    // An image's next edge says how long it stays up; a serial edge its byte; a video's next edge nothing.
    assert.deepEqual((await page.locator('.canvas-edge-label').allTextContents()).sort(), ['5s', '7']);
    const labelPointer = await page.locator('.canvas-edge-label').first().evaluate((label) => getComputedStyle(label).pointerEvents);
    assert.equal(labelPointer, 'none');
    await done();
  });

  it('draws the plane at its fitted view from the first frame on', async () => {
    // Every view the plane is given, from the moment it enters the page.
    const recordViews = () => {
      window.viewsSeen = [];
      const note = (element) => {
        if (window.viewsSeen.at(-1) !== element.style.transform) window.viewsSeen.push(element.style.transform);
      };
      new MutationObserver((records) => {
        for (const record of records) {
          const targets = record.type === 'attributes' ? [record.target] : [...record.addedNodes];
          for (const target of targets) {
            if (!(target instanceof Element)) continue;
            const element = target.matches('.react-flow__viewport') ? target : target.querySelector('.react-flow__viewport');
            if (element) note(element);
          }
        }
      }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['style'] });
    };
    const { page, done } = await openCanvas(
      playlistText('a.mp4', [video('a.mp4', { next: 'b.mp4' }), video('b.mp4', { next: 'c.mp4' }), video('c.mp4')]),
      { initScript: recordViews },
    );
    try {
      await frames(page);
      const views = await page.evaluate(() => window.viewsSeen);
      const fitted = await viewport(page);
      assert.equal(views.length, 1, `one view only: ${JSON.stringify(views)}`);
      assert.notEqual(fitted.zoom, 1, 'the fit is not the default view');
      assert.equal(views[0], `translate(${fitted.x}px, ${fitted.y}px) scale(${fitted.zoom})`);
    } finally {
      await done();
    }
  });

  it('draws the edges of items whose ids hold blanks, brackets and quotes', async () => {
    const odd = 'say "hi" (1).mp4';
    const { page, done } = await openCanvas(playlistText(odd, [video(odd, { file: 'videos/a.mp4', next: 'b.mp4' }), video('b.mp4')]));
    const from = await node(page, odd).boundingBox();
    const to = await node(page, 'b.mp4').boundingBox();
    // A point of the edge near its target, where its colour is darkest.
    const x = from.x + from.width / 2;
    const y = from.y + from.height + 0.8 * (to.y - from.y - from.height);
    const shot = await page.screenshot({ clip: { x: x - 4, y: y - 4, width: 9, height: 9 } });
    // The next edge is blue there; the plane and its grey dots are not.
    const blueness = await page.evaluate(async (png) => {
      const picture = await createImageBitmap(await (await fetch(`data:image/png;base64,${png}`)).blob());
      const canvas = new OffscreenCanvas(picture.width, picture.height);
      const context = canvas.getContext('2d');
      context.drawImage(picture, 0, 0);
      const { data } = context.getImageData(0, 0, picture.width, picture.height);
      let most = 0;
      for (let i = 0; i < data.length; i += 4) most = Math.max(most, data[i + 2] - data[i]);
      return most;
    }, shot.toString('base64'));
    assert.ok(blueness > 40, `the edge is painted (blue over red at most ${blueness})`);
    await done();
  });

  it('shows the hint on an empty playlist and places a dropped library entry under the pointer', async () => {
    const { page, done } = await openCanvas(playlistText('', []));
    assert.equal(await page.locator('.canvas-panel__empty-hint').textContent(), 'Drag files from the Library to place them here');

    const area = await page.locator('.canvas-panel__dropzone').boundingBox();
    const point = { x: Math.round(area.x + 150), y: Math.round(area.y + 120) };
    await dropAt(page, point, { 'application/brivo-item': JSON.stringify({ relativePath: 'videos/a.mp4', kind: 'video' }) });
    await node(page, 'a.mp4').waitFor();
    assert.deepEqual(await page.evaluate(() => [window.lastDropEffect, window.dragOverAccepted]), ['copy', true]);
    const box = await node(page, 'a.mp4').boundingBox();
    const zoom = (await viewport(page)).zoom;
    assert.ok(Math.abs(box.x - point.x) < 1 && Math.abs(box.y - point.y) < 1, `node at ${box.x},${box.y}, dropped at ${point.x},${point.y}`);
    assert.ok(Math.abs(box.width - 132 * zoom) < 1);
    assert.equal(await page.locator('.canvas-panel__empty-hint').count(), 0);
    assert.ok(await unsavedShown(page));

    // The same through a real drag of a library row.
    const row = page.locator('.library-panel__item', { hasText: 'logo.png' });
    await row.dragTo(page.locator('.canvas-panel__dropzone'), { targetPosition: { x: 300, y: 260 } });
    await node(page, 'logo.png').waitFor();
    const placed = await node(page, 'logo.png').boundingBox();
    assert.ok(Math.abs(placed.x - (area.x + 300)) < 1 && Math.abs(placed.y - (area.y + 260)) < 1, JSON.stringify({ placed, area }));

    // Several entries at once: one item each, in rows of two from the drop point, apart enough for the labels between them, all selected.
    const entries = ['videos/b.mp4', 'videos/c.mp4', 'images/logo.png'].map((relativePath) => ({
      relativePath,
      kind: relativePath.startsWith('images/') ? 'image' : 'video',
    }));
    const before = (await editorState(page)).positions;
    await dropAt(page, point, { 'application/brivo-item': JSON.stringify({ ...entries[0], items: entries }) });
    await node(page, 'logo.png(2)').waitFor();
    const after = await editorState(page);
    assert.deepEqual(after.ids, ['a.mp4', 'logo.png', 'b.mp4', 'c.mp4', 'logo.png(2)']);
    const origin = before['a.mp4'];
    const offsets = ['b.mp4', 'c.mp4', 'logo.png(2)'].map((id) => [after.positions[id].x - origin.x, after.positions[id].y - origin.y]);
    assert.deepEqual(offsets, [
      [0, 0],
      [180, 0],
      [0, 196],
    ]);
    assert.equal(await page.locator('.canvas-node--selected').count(), 3);
    await done();
  });

  it('creates nothing from a drop of plain text or of files from outside', async () => {
    const { page, done } = await openCanvas(playlistText('a.mp4', [video('a.mp4')]));
    const area = await page.locator('.canvas-panel__dropzone').boundingBox();
    const point = { x: area.x + 40, y: area.y + 40 };
    await dropAt(page, point, { 'text/plain': JSON.stringify({ relativePath: 'videos/b.mp4', kind: 'video' }) });
    await dropAt(page, point, {}, ['outside.mp4']);
    await dropAt(page, point, { 'application/brivo-item': 'not json' });
    await frames(page);
    assert.deepEqual((await editorState(page)).ids, ['a.mp4']);
    assert.equal(await page.locator('.react-flow__node').count(), 1);
    assert.equal(await unsavedShown(page), false);
    await done();
  });

  it('selects on click, clears on a plane click, and moves on drag without marking unsaved', async () => {
    const { page, done } = await openCanvas(playlistText('a.mp4', [video('a.mp4', { next: 'b.mp4' }), video('b.mp4')]));
    await node(page, 'b.mp4').click();
    assert.equal((await editorState(page)).selectedId, 'b.mp4');
    assert.match(await node(page, 'b.mp4').locator('.canvas-node').getAttribute('class'), /canvas-node--selected/);

    const area = await page.locator('.canvas-panel__dropzone').boundingBox();
    await page.mouse.click(area.x + 20, area.y + 20);
    assert.equal((await editorState(page)).selectedId, null);
    assert.doesNotMatch(await node(page, 'b.mp4').locator('.canvas-node').getAttribute('class'), /canvas-node--selected/);

    const before = (await editorState(page)).positions['a.mp4'];
    const edgeBefore = await page.locator('.canvas-edge path').first().getAttribute('d');
    const box = await node(page, 'a.mp4').boundingBox();
    const zoom = (await viewport(page)).zoom;
    await page.mouse.move(box.x + 60, box.y + 40);
    await page.mouse.down();
    await page.mouse.move(box.x + 62, box.y + 42);
    await page.mouse.move(box.x + 100, box.y + 90, { steps: 5 });
    await page.mouse.up();
    await frames(page);
    // The node follows the pointer from where the drag began, past the toolkit's 2 px threshold.
    const moved = (await editorState(page)).positions['a.mp4'];
    const off = [(moved.x - before.x) * zoom - 40, (moved.y - before.y) * zoom - 50];
    assert.ok(off.every((d) => Math.abs(d) <= 3), JSON.stringify({ before, moved, off }));
    assert.notEqual(await page.locator('.canvas-edge path').first().getAttribute('d'), edgeBefore, 'the edge followed');
    assert.equal((await editorState(page)).selectedId, null, 'a drag is not a click');
    assert.equal(await unsavedShown(page), false);

    // No key removes a node.
    await node(page, 'a.mp4').focus();
    for (const key of ['Delete', 'Backspace']) await page.keyboard.press(key);
    assert.equal(await page.locator('.react-flow__node').count(), 2);
    await done();
  });

  it('draws the links of the selected item emphasised and dims the others until nothing is selected', async () => {
    const { page, done } = await openCanvas(
      playlistText('a.mp4', [
        video('a.mp4', { next: 'b.mp4' }),
        video('b.mp4', { next: 'c.mp4' }),
        image('logo.png', { file: 'images/logo.png', next: 'a.mp4', serial_triggers: [{ receive: 3, jump_to: 'c.mp4' }] }),
        video('c.mp4', { next: 'logo.png' }),
      ]),
    );
    const looks = () =>
      page.evaluate(() =>
        Object.fromEntries(
          [...document.querySelectorAll('.canvas-edge')].map((group) => {
            const piece = group.querySelector('path');
            return [group.querySelector('linearGradient').id.replace('edge-gradient-', ''), `${getComputedStyle(group).opacity} ${getComputedStyle(piece).strokeWidth}`];
          }),
        ),
      );
    // A label steps back colour by colour: each of its colours at a fifth of its strength.
    const labelOpacities = () =>
      page.locator('.canvas-edge-label').evaluateAll((labels) =>
        labels
          .map((label) => {
            const style = getComputedStyle(label);
            const alphas = [style.color, style.backgroundColor, style.borderTopColor].map((colour) => {
              const alpha = /\/\s*([\d.]+)\)$/.exec(colour) ?? /^rgba\(.*,\s*([\d.]+)\)$/.exec(colour);
              return alpha ? Math.round(Number(alpha[1]) * 100) / 100 : 1;
            });
            return `${label.textContent} ${new Set(alphas).size === 1 ? alphas[0] : alphas.join('/')}`;
          })
          .sort(),
      );
    const plain = { 'next-a.mp4': '1 1.5px', 'next-b.mp4': '1 1.5px', 'next-logo.png': '1 1.5px', 'serial-logo.png-0': '1 1.5px', 'next-c.mp4': '1 1.5px' };
    assert.deepEqual(await looks(), plain);
    assert.deepEqual(await labelOpacities(), ['3 1', '5s 1']);

    await node(page, 'b.mp4').click();
    await frames(page);
    assert.deepEqual(await looks(), {
      'next-a.mp4': '1 2.5px',
      'next-b.mp4': '1 2.5px',
      'next-logo.png': '0.2 1.5px',
      'serial-logo.png-0': '0.2 1.5px',
      'next-c.mp4': '0.2 1.5px',
    });
    assert.deepEqual(await labelOpacities(), ['3 0.2', '5s 0.2']);

    await node(page, 'logo.png').click();
    await frames(page);
    assert.deepEqual(await labelOpacities(), ['3 1', '5s 1']);

    const area = await page.locator('.canvas-panel__dropzone').boundingBox();
    await page.mouse.click(area.x + 10, area.y + 10);
    await frames(page);
    assert.deepEqual(await looks(), plain);
    assert.deepEqual(await labelOpacities(), ['3 1', '5s 1']);
    await done();
  });

  it('brings an issue item into view from the status bar, also a second time', async () => {
    const items = Array.from({ length: 12 }, (_, i) => video(i === 7 ? 'gone.mp4' : `v${i}.mp4`));
    const { page, done } = await openCanvas(playlistText('v0.mp4', items), {
      files: [...items.filter((item) => item.id !== 'gone.mp4').map((item) => item.file), 'images/logo.png'],
    });
    const area = await page.locator('.canvas-panel__dropzone').boundingBox();
    const centreOfTarget = async () => {
      const box = await node(page, 'gone.mp4').boundingBox();
      return { dx: box.x + box.width / 2 - (area.x + area.width / 2), dy: box.y + box.height / 2 - (area.y + area.height / 2) };
    };
    const centred = ({ dx, dy }) => Math.abs(dx) < 1 && Math.abs(dy) < 1;
    for (let time = 0; time < 2; time++) {
      await page.locator('.canvas-panel__status-toggle').click();
      await page.locator('.canvas-panel__status-item', { hasText: 'gone.mp4' }).click();
      await until('the view moves to centre the item', centreOfTarget, centred);
      const end = await viewAtRest(page, 'the view stops', () => true);
      const { dx, dy } = await centreOfTarget();
      assert.ok(centred({ dx, dy }), `item centred (off by ${dx}, ${dy})`);
      assert.ok(end.zoom >= 0.5 && end.zoom <= 1.2);
      assert.equal((await editorState(page)).selectedId, 'gone.mp4');
      // Pan away before asking again for the same item.
      await page.mouse.move(area.x + 50, area.y + 50);
      await page.mouse.wheel(0, 600);
      await frames(page);
    }
    await done();
  });

  it('finds items by id or file name as the author types and steps through them with Enter and the arrows', async () => {
    const items = Array.from({ length: 12 }, (_, i) => video(`v${i}.mp4`, { file: 'videos/a.mp4' }));
    items.push(video('other', { file: 'videos/c.mp4' }));
    const { page, done } = await openCanvas(playlistText('v0.mp4', items));
    const box = page.getByPlaceholder('Find item…');
    const status = page.locator('.canvas-panel__find-status');
    const area = await page.locator('.canvas-panel__dropzone').boundingBox();
    const centred = async (id) => {
      const at = await node(page, id).boundingBox();
      return Math.abs(at.x + at.width / 2 - (area.x + area.width / 2)) < 1 && Math.abs(at.y + at.height / 2 - (area.y + area.height / 2)) < 1;
    };
    assert.equal(await status.count(), 0, 'no status before a query');

    await box.fill('V1');
    assert.equal(await status.textContent(), '3 matches');
    assert.equal((await editorState(page)).selectedId, null, 'typing alone selects nothing');
    for (const [key, id, text] of [
      ['Enter', 'v1.mp4', '1 of 3'],
      ['ArrowDown', 'v10.mp4', '2 of 3'],
      ['ArrowUp', 'v1.mp4', '1 of 3'],
      ['ArrowUp', 'v11.mp4', '3 of 3'],
      ['Enter', 'v1.mp4', '1 of 3'],
    ]) {
      await box.press(key);
      assert.equal((await editorState(page)).selectedId, id, `after ${key}`);
      assert.equal(await status.textContent(), text);
      await until(`${id} is brought into view`, () => centred(id));
    }
    assert.equal(await box.inputValue(), 'V1', 'the arrows leave the text alone');

    // A file name finds the item placed from it.
    await box.fill('C.MP4');
    assert.equal(await status.textContent(), '1 match');
    await box.press('Enter');
    assert.equal((await editorState(page)).selectedId, 'other');

    await box.fill('zzz');
    assert.equal(await status.textContent(), 'No match');
    await box.press('Enter');
    assert.equal((await editorState(page)).selectedId, 'other');
    await done();
  });

  it('pans on wheel, zooms on ctrl+wheel, double-click and buttons, always within 0.5 to 2', async () => {
    const { page, done } = await openCanvas(playlistText('a.mp4', [video('a.mp4'), video('b.mp4')]));
    const area = await page.locator('.canvas-panel__dropzone').boundingBox();
    const zoomIn = page.getByRole('button', { name: 'Zoom In' });
    const zoomOut = page.getByRole('button', { name: 'Zoom Out' });
    const fit = page.getByRole('button', { name: 'Fit View' });
    assert.deepEqual(
      [await zoomIn.getAttribute('title'), await zoomOut.getAttribute('title'), await fit.getAttribute('title')],
      ['Zoom In', 'Zoom Out', 'Fit View'],
    );
    assert.equal(await page.locator('.react-flow__controls-interactive').count(), 0, 'no lock button');

    const start = await viewport(page);
    await page.mouse.move(area.x + 100, area.y + 100);
    await page.mouse.wheel(0, 100);
    let now = await viewAtRest(page, 'the wheel pans', (view) => view.y !== start.y);
    assert.ok(Math.abs(now.y - (start.y - 50)) < 0.01 && now.x === start.x && now.zoom === start.zoom, JSON.stringify({ start, now }));

    await page.keyboard.down('Control');
    await page.mouse.wheel(0, -100);
    await page.keyboard.up('Control');
    const zoomed = await viewAtRest(page, 'ctrl+wheel zooms', (view) => view.zoom !== now.zoom);
    assert.ok(Math.abs(zoomed.zoom - Math.min(2, now.zoom * 2 ** 0.2)) < 1e-4, JSON.stringify({ now, zoomed }));

    for (let i = 0; i < 12 && (await zoomIn.isEnabled()); i++) await zoomIn.click();
    await viewAtRest(page, 'zoomed in to the largest zoom', (view) => view.zoom === 2);
    assert.equal(await zoomIn.isDisabled(), true);
    // d3 runs a double-click's zoom as a transition even when the zoom stays: at rest, it has ended.
    await page.mouse.dblclick(area.x + 30, area.y + 30);
    assert.equal((await viewAtRest(page, 'the double-click has been handled', () => true)).zoom, 2, 'a double-click never passes the largest zoom');

    for (let i = 0; i < 12 && (await zoomOut.isEnabled()); i++) await zoomOut.click();
    now = await viewAtRest(page, 'zoomed out to the smallest zoom', (view) => view.zoom === 0.5);
    assert.equal(await zoomOut.isDisabled(), true);
    await page.mouse.dblclick(area.x + 30, area.y + 30);
    const doubled = await viewAtRest(page, 'the double-click zooms in', (view) => view.zoom !== now.zoom);
    assert.equal(doubled.zoom, 1);

    await fit.click();
    const fitted = await viewAtRest(page, 'the fit button moves the view', (view) => JSON.stringify(view) !== JSON.stringify(doubled));
    assert.ok(fitted.zoom >= 0.5 && fitted.zoom <= 2);

    // View › Zoom to fit comes back to the same view.
    await page.mouse.move(area.x + 100, area.y + 100);
    await page.mouse.wheel(0, 400);
    const panned = await viewAtRest(page, 'the wheel pans', (view) => view.y !== fitted.y);
    await page.locator('.menu-bar__label', { hasText: 'View' }).click();
    await page.locator('.menu-bar__dropdown').getByRole('button', { name: 'Zoom to fit' }).click();
    const refitted = await viewAtRest(page, 'the view comes back', (view) => view.y !== panned.y);
    assert.ok(Math.abs(refitted.y - fitted.y) < 0.01 && Math.abs(refitted.zoom - fitted.zoom) < 1e-4, JSON.stringify({ fitted, refitted }));
    await done();
  });

  it('tidies a chain into a column from the start item down, moving places only, then fits it in view', async () => {
    const ids = ['v0', 'v1', 'v2', 'v3', 'v4', 'v5'];
    const items = ids.map((id, i) => video(id, { file: 'videos/a.mp4', next: ids[(i + 1) % ids.length] }));
    // A stray item that no link reaches.
    items.push(image('stray', { file: 'images/logo.png' }));
    const { page, done } = await openCanvas(playlistText('v0', items));
    const before = await viewport(page);
    await page.locator('.menu-bar__label', { hasText: 'View' }).click();
    await page.locator('.menu-bar__dropdown').getByRole('button', { name: 'Tidy layout' }).click();
    await page.waitForFunction(() => window.brivoEditor.state().zoomToFitNonce > 0);
    const { positions } = await editorState(page);
    ids.slice(1).forEach((id, i) =>
      assert.ok(positions[id].y >= positions[ids[i]].y + 124, `${id} below ${ids[i]}: ${JSON.stringify(positions)}`),
    );
    const right = Math.max(...ids.map((id) => positions[id].x + 132));
    assert.ok(positions.stray.x > right, 'the stray item stands apart');
    assert.equal(await unsavedShown(page), false);

    // The nodes are drawn where the editor put them, and the view moves to show them all.
    await viewAtRest(page, 'the view has moved', (view) => JSON.stringify(view) !== JSON.stringify(before));
    const area = await page.locator('.canvas-panel__dropzone').boundingBox();
    const boxes = await page.locator('.react-flow__node').evaluateAll((nodes) => nodes.map((n) => n.getBoundingClientRect().toJSON()));
    assert.equal(boxes.length, 7);
    for (const box of boxes) {
      assert.ok(box.left >= area.x && box.top >= area.y && box.right <= area.x + area.width && box.bottom <= area.y + area.height);
    }
    const drawnTop = async (id) => (await node(page, id).boundingBox()).y;
    assert.ok((await drawnTop('v1')) > (await drawnTop('v0')));
    await done();
  });

  it('zooms out far enough to show all of a long playlist, by the menu, the fit button and zooming out', async () => {
    const items = Array.from({ length: 80 }, (_, i) => video(`v${i}.mp4`, { file: 'videos/a.mp4', next: `v${(i + 1) % 80}.mp4` }));
    const { page, done } = await openCanvas(playlistText('v0.mp4', items));
    const zoomOut = page.getByRole('button', { name: 'Zoom Out' });
    const allInView = async () => {
      const area = await page.locator('.canvas-panel__dropzone').boundingBox();
      const boxes = await page.locator('.react-flow__node').evaluateAll((nodes) => nodes.map((n) => n.getBoundingClientRect().toJSON()));
      const outside = boxes.filter(
        (box) => box.left < area.x || box.top < area.y || box.right > area.x + area.width || box.bottom > area.y + area.height,
      );
      return { drawn: boxes.length, outside: outside.length };
    };
    // Too large to show whole at zoom 0.5, it opens on its start item, readable, from which
    // one may zoom out.
    const opened = await viewport(page);
    assert.equal(opened.zoom, 1);
    assert.equal(await zoomOut.isEnabled(), true);

    await page.locator('.menu-bar__label', { hasText: 'View' }).click();
    await page.locator('.menu-bar__dropdown').getByRole('button', { name: 'Zoom to fit' }).click();
    const fitted = await viewAtRest(page, 'the view zooms out', (view) => view.zoom !== opened.zoom);
    assert.ok(fitted.zoom < 0.5, `zoomed out to ${fitted.zoom}`);
    assert.deepEqual(await allInView(), { drawn: 80, outside: 0 });
    assert.equal(await zoomOut.isDisabled(), true, 'the fitted view is as far out as it goes');

    // Zooming in and back out again stops at the same floor; the fit button finds the same view.
    await page.getByRole('button', { name: 'Zoom In' }).click();
    await page.getByRole('button', { name: 'Zoom In' }).click();
    for (let i = 0; i < 12 && (await zoomOut.isEnabled()); i++) await zoomOut.click();
    const floor = await viewAtRest(page, 'zoomed back out to the same floor', (view) => Math.abs(view.zoom - fitted.zoom) < 1e-6);
    const area = await page.locator('.canvas-panel__dropzone').boundingBox();
    await page.mouse.move(area.x + 100, area.y + 100);
    await page.mouse.wheel(0, 700);
    const panned = await viewAtRest(page, 'the wheel pans', (view) => view.y !== floor.y);
    await page.getByRole('button', { name: 'Fit View' }).click();
    const refitted = await viewAtRest(page, 'the fit button moves the view', (view) => view.y !== panned.y);
    assert.ok(Math.abs(refitted.zoom - fitted.zoom) < 1e-6 && Math.abs(refitted.y - fitted.y) < 0.01, JSON.stringify({ fitted, refitted }));
    assert.deepEqual(await allInView(), { drawn: 80, outside: 0 });
    await done();
  });

  it('colours the edges from the theme, following a switch to the dark scheme', async () => {
    const { page, done } = await openCanvas(
      playlistText('a.mp4', [video('a.mp4', { next: 'b.mp4' }), video('b.mp4', { serial_triggers: [{ receive: 1, jump_to: 'a.mp4' }] })]),
    );
    const colours = () =>
      page.evaluate(() => {
        const stops = (id) => [...document.getElementById(id).querySelectorAll('stop')].map((stop) => getComputedStyle(stop).stopColor);
        const arrow = (kind) => getComputedStyle(document.querySelector(`#canvas-arrowhead-${kind} polyline`)).fill;
        return { next: stops('edge-gradient-next-a.mp4'), serial: stops('edge-gradient-serial-b.mp4-0'), arrows: [arrow('next'), arrow('serial')] };
      });
    assert.deepEqual(await colours(), {
      next: ['rgb(248, 251, 255)', 'rgb(30, 58, 138)'],
      serial: ['rgb(255, 253, 245)', 'rgb(120, 53, 15)'],
      arrows: ['rgb(30, 58, 138)', 'rgb(120, 53, 15)'],
    });
    await page.emulateMedia({ colorScheme: 'dark' });
    assert.deepEqual(await colours(), {
      next: ['rgb(23, 37, 84)', 'rgb(191, 219, 254)'],
      serial: ['rgb(74, 56, 20)', 'rgb(252, 211, 77)'],
      arrows: ['rgb(191, 219, 254)', 'rgb(252, 211, 77)'],
    });
    await done();
  });

  it('selects several nodes by Shift-click and by a Shift-drawn box, moves them together, links by the lower dot and deletes the selection by key', async () => {
    const { page, done } = await openCanvas(
      playlistText('a.mp4', [video('a.mp4'), video('b.mp4'), video('c.mp4', { next: 'a.mp4' }), image('logo.png')]),
    );
    const selection = () => page.evaluate(() => [...window.brivoEditor.state().selectedIds].sort());
    const revision = () => page.evaluate(() => window.brivoEditor.state().revision);
    const positionOf = (id) => page.evaluate((id) => window.brivoEditor.state().positions.get(id), id);
    const centre = async (locator) => {
      const box = await locator.boundingBox();
      return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    };
    const drag = async (from, to, { shift = false } = {}) => {
      if (shift) await page.keyboard.down('Shift');
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await page.mouse.move(to.x, to.y, { steps: 8 });
      await page.mouse.up();
      if (shift) await page.keyboard.up('Shift');
    };
    const rings = () => page.locator('.canvas-node--selected').count();

    // Shift-click adds a node, Ctrl-click takes one out again, a plain click selects one.
    await node(page, 'a.mp4').click();
    await node(page, 'b.mp4').click({ modifiers: ['Shift'] });
    await node(page, 'logo.png').click({ modifiers: ['Control'] });
    await until('three selected', selection, (ids) => ids.length === 3);
    await node(page, 'logo.png').click({ modifiers: ['Control'] });
    assert.deepEqual(await until('two selected', selection, (ids) => ids.length === 2), ['a.mp4', 'b.mp4']);
    assert.equal(await rings(), 2);

    // Dragging one of them moves both, by the same amount, in one step.
    const [a, b] = [await positionOf('a.mp4'), await positionOf('b.mp4')];
    const before = await revision();
    const grab = await centre(node(page, 'a.mp4'));
    await drag(grab, { x: grab.x + 60, y: grab.y + 40 });
    const [a2, b2] = await until('both moved', () => Promise.all([positionOf('a.mp4'), positionOf('b.mp4')]), ([p]) => p.x !== a.x);
    assert.equal(await revision(), before + 1, 'one step for the group');
    assert.ok(a2.x > a.x && a2.y > a.y, 'moved right and down');
    const rounded = (values) => values.map((value) => Math.round(value * 1000) / 1000);
    assert.deepEqual(rounded([b2.x - b.x, b2.y - b.y]), rounded([a2.x - a.x, a2.y - a.y]));
    assert.deepEqual(await selection(), ['a.mp4', 'b.mp4']);

    // A click on the empty plane clears the selection; a Shift-drawn box there takes what it touches.
    const c = await node(page, 'c.mp4').boundingBox();
    await page.mouse.click(c.x - 12, c.y - 12);
    await until('nothing selected', selection, (ids) => ids.length === 0);
    const view = await viewport(page);
    await drag({ x: c.x - 12, y: c.y - 12 }, { x: c.x + 20, y: c.y + 20 }, { shift: true });
    assert.deepEqual(await until('boxed', selection, (ids) => ids.length > 0), ['c.mp4']);
    assert.deepEqual(await viewport(page), view, 'the box does not pan');

    // From a's lower dot onto b: a line follows, b is marked, and a.next becomes b.
    const dot = await centre(node(page, 'a.mp4').locator('.canvas-node__link-dot'));
    const target = await centre(node(page, 'b.mp4'));
    await page.mouse.move(dot.x, dot.y);
    await page.mouse.down();
    await page.mouse.move(target.x, target.y, { steps: 8 });
    await page.locator('.canvas-panel__link-line').waitFor();
    const marked = await page.locator('.canvas-panel__link-target').boundingBox();
    const bBox = await node(page, 'b.mp4').boundingBox();
    assert.ok(Math.abs(marked.x - bBox.x) < 3 && Math.abs(marked.y - bBox.y) < 3, 'the node under the pointer is marked');
    if (process.env.BRIVO_SHOTS) await page.screenshot({ path: `${process.env.BRIVO_SHOTS}/link-drag.png` });
    await page.mouse.up();
    await until('linked', () => page.evaluate(() => window.brivoEditor.state().document.playlist[0].next), (next) => next === 'b.mp4');
    await page.locator('.canvas-panel__link-line').waitFor({ state: 'detached' });
    // Let go over the empty plane: nothing changes.
    const linked = await revision();
    const cDot = await centre(node(page, 'c.mp4').locator('.canvas-node__link-dot'));
    await drag(cDot, { x: cDot.x - 150, y: cDot.y + 150 });
    await frames(page);
    assert.equal(await revision(), linked);
    assert.equal(await page.evaluate(() => window.brivoEditor.state().document.playlist[2].next), 'a.mp4');

    // The canvas's keys: Ctrl+A, Escape, the arrows, Delete with its one question.
    await page.keyboard.press('Control+a');
    await until('all selected', selection, (ids) => ids.length === 4);
    assert.equal(await rings(), 4);
    if (process.env.BRIVO_SHOTS) await page.screenshot({ path: `${process.env.BRIVO_SHOTS}/select-all.png` });
    await page.keyboard.press('Escape');
    await until('none selected', selection, (ids) => ids.length === 0);
    await node(page, 'a.mp4').click();
    await node(page, 'b.mp4').click({ modifiers: ['Shift'] });
    await until('two selected', selection, (ids) => ids.length === 2);
    const [a3, b3] = [await positionOf('a.mp4'), await positionOf('b.mp4')];
    const beforeArrow = await revision();
    await page.keyboard.press('ArrowUp');
    await until('moved up', () => positionOf('a.mp4'), (p) => p.y === a3.y - 10);
    assert.deepEqual(await positionOf('b.mp4'), { x: b3.x, y: b3.y - 10 });
    assert.equal(await revision(), beforeArrow + 1);
    await page.keyboard.press('Delete');
    assert.equal(await page.getByRole('alertdialog').locator('.host-message-box__text').textContent(), "Delete 2 items? This can't be undone.");
    await page.getByRole('alertdialog').getByRole('button', { name: 'OK', exact: true }).click();
    await until('deleted', () => page.evaluate(() => window.brivoEditor.state().document.playlist.map((item) => item.id)), (ids) => ids.length === 2);
    assert.deepEqual(await page.evaluate(() => window.brivoEditor.state().document.playlist.map((item) => [item.id, item.next ?? ''])), [
      ['c.mp4', ''],
      ['logo.png', ''],
    ]);
    await done();
  });
  it('a selection dragged while only part of it is in view keeps its links where they end after the drop', async () => {
    const ids = Array.from({ length: 12 }, (_, i) => `v${i}.mp4`);
    const { page, done } = await openCanvas(
      playlistText(ids[0], ids.map((id, i) => video(id, { next: ids[(i + 1) % ids.length] }))),
      { files: [...ids.map((id) => `videos/${id}`), 'images/logo.png'] },
    );
    await page.setViewportSize({ width: 700, height: 500 });
    const drawnIds = () => page.locator('.react-flow__node .canvas-node__label').allTextContents();
    for (let i = 0; i < 3; i++) await page.locator('.react-flow__controls-zoomin').click();
    await until('part of the loop out of view', drawnIds, (drawn) => drawn.length > 0 && drawn.length < ids.length);
    await viewAtRest(page, 'zoomed in', () => true);
    await page.locator('.canvas-panel__dropzone').focus();
    await page.keyboard.press('Control+a');
    await until('all selected', () => page.evaluate(() => window.brivoEditor.state().selectedIds.size), (size) => size === ids.length);
    const revision = () => page.evaluate(() => window.brivoEditor.state().revision);
    const before = await revision();
    // Each link's drawing, by its gradient's id, as the numbers of its paths.
    const links = () =>
      page.locator('.canvas-edge').evaluateAll((groups) =>
        Object.fromEntries(
          groups.map((group) => [
            group.querySelector('linearGradient').id,
            [...group.querySelectorAll('path')].flatMap((path) => (path.getAttribute('d').match(/-?[\d.]+(e-?\d+)?/g) ?? []).map(Number)),
          ]),
        ),
      );

    // The node nearest the middle, so that the pointer stays away from the borders, where the view would follow it.
    const boxes = await Promise.all((await drawnIds()).map((id) => node(page, id).boundingBox()));
    const away = (box) => Math.hypot(box.x + box.width / 2 - 350, box.y + box.height / 2 - 250);
    const grabbed = boxes.reduce((best, box) => (away(box) < away(best) ? box : best));
    await page.mouse.move(grabbed.x + grabbed.width / 2, grabbed.y + 20);
    await page.mouse.down();
    await page.mouse.move(grabbed.x + grabbed.width / 2 + 40, grabbed.y + 50, { steps: 8 });
    await frames(page, 3);
    const drawn = new Set(await drawnIds());
    const during = await links();
    // Every link here is a `next` to the following item: some drawn now lead to or from an item out of view.
    const bothDrawn = ids.filter((id, i) => drawn.has(id) && drawn.has(ids[(i + 1) % ids.length])).length;
    assert.ok(Object.keys(during).length > bothDrawn, `${Object.keys(during).length} links drawn, ${bothDrawn} between drawn items`);
    await page.mouse.up();
    await until('one step for the group', revision, (now) => now === before + 1);
    await frames(page, 3);
    const after = await links();
    for (const [id, numbers] of Object.entries(during)) {
      assert.equal(after[id]?.length, numbers.length, `${id} drawn after the drop`);
      assert.ok(numbers.every((value, at) => Math.abs(value - after[id][at]) < 1), `${id} drawn where it ends: ${numbers} / ${after[id]}`);
    }
    await done();
  });
});
