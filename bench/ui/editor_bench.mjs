// With a 2,000-item playlist open in Chromium: the live check's own time per edit, and the
// time from an edit to the status bar showing its new counts (DOM updated, then painted).
//   node bench/ui/editor_bench.mjs        (needs build/brivo-rezevi-web)
import { rmSync } from 'node:fs';

import { launchChromium, makePlayRoot, startWebHost } from '../../ui/e2e/support/harness.mjs';

const ITEMS = 2000;
const EDITS = 60;

function generatedPlaylist() {
  const items = [];
  for (let i = 0; i < ITEMS; i++) {
    const id = `clip${i}.mp4`;
    items.push({
      type: 'video',
      id,
      file: `videos/${id}`,
      next: `clip${(i + 1) % ITEMS}.mp4`,
      serial_triggers: [
        { receive: i % 256, jump_to: `clip${(i * 7) % ITEMS}.mp4` },
        { receive: (i + 1) % 256, jump_to: 'clip0.mp4' },
      ],
      time_triggers: [{ elapsed_ms: 1000, send: 1 }],
    });
  }
  return JSON.stringify({ play_start: 'clip0.mp4', media_path: '.', playlist: items });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const files = Array.from({ length: ITEMS }, (_, i) => `videos/clip${i}.mp4`).concat('images/logo.png');
const root = makePlayRoot(files, generatedPlaylist());
const host = await startWebHost();
const browser = await launchChromium();
try {
  const page = await browser.context.newPage();
  await page.addInitScript(() => {
    window.brivoTestHooks = true;
  });
  await page.goto(host.url);
  await page.locator('.play-root-picker__card').waitFor();
  await host.pick({ path: root });
  await page.getByRole('button', { name: 'Choose play-root folder…' }).click();
  await page.locator('.editor-shell').waitFor();
  await page.locator('.canvas-panel__status-ok').waitFor();

  const figures = await page.evaluate(async (edits) => {
    const editor = window.brivoEditor;
    const checkMs = [];
    const domMs = [];
    const paintMs = [];
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
    const bar = document.querySelector('.canvas-panel');
    for (let i = 0; i < edits; i++) {
      // Alternately add and remove a repeated receive byte on one item: one warning more or less.
      const id = `clip${(Math.floor(i / 2) * 37) % 2000}.mp4`;
      const item = editor.state().document.playlist.find((it) => it.id === id);
      const triggers = i % 2 === 0 ? [...item.serial_triggers, item.serial_triggers[0]] : item.serial_triggers.slice(0, 2);
      const expected = i % 2 === 0 ? '1 warning' : 'No validation issues';

      const changed = new Promise((resolve) => {
        const observer = new MutationObserver(() => {
          if (bar.querySelector('.canvas-panel__status-bar').textContent === expected) {
            observer.disconnect();
            resolve(performance.now());
          }
        });
        observer.observe(bar, { subtree: true, childList: true, characterData: true });
      });
      const start = performance.now();
      editor.apply('updateFields', id, { serial_triggers: triggers });
      // The render has not run yet, so this call does the check for the new document.
      const checkStart = performance.now();
      editor.issues();
      checkMs.push(performance.now() - checkStart);
      const shown = await changed;
      domMs.push(shown - start);
      await frame();
      paintMs.push(performance.now() - start);
      await frame();
    }
    return { checkMs, domMs, paintMs };
  }, EDITS);

  console.log(`editor with ${ITEMS} items, ${EDITS} edits (medians; max in brackets)`);
  const line = (label, values, goal) =>
    console.log(`  ${label.padEnd(36)} ${median(values).toFixed(2).padStart(7)} ms  [${Math.max(...values).toFixed(2)} ms]${goal}`);
  line('live check per edit', figures.checkMs, '   goal < 5 ms');
  line('edit to status bar updated (DOM)', figures.domMs, '');
  line('edit to status bar painted (frame)', figures.paintMs, '');
} finally {
  await browser.close();
  await host.stop();
  rmSync(root, { recursive: true, force: true });
}
