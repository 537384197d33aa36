import { rmSync, readFileSync } from 'node:fs';
import { launchChromium, makePlayRoot, startWebHost } from '../../ui/e2e/support/harness.mjs';
const ITEMS = Number(process.env.ITEMS ?? 2000);
function generatedPlaylist() {
  const items = [];
  for (let i = 0; i < ITEMS; i++) {
    const id = `clip${i}.mp4`;
    items.push({ type: 'video', id, file: `videos/${id}`, next: `clip${(i + 1) % ITEMS}.mp4`,
      serial_triggers: [{ receive: i % 256, jump_to: `clip${(i * 7) % ITEMS}.mp4` }, { receive: (i + 1) % 256, jump_to: 'clip0.mp4' }],
      time_triggers: [{ elapsed_ms: 1000, send: 1 }] });
  }
  return JSON.stringify({ play_start: 'clip0.mp4', media_path: '.', playlist: items });
}
const files = Array.from({ length: ITEMS }, (_, i) => `videos/clip${i}.mp4`).concat('images/logo.png');
const root = makePlayRoot(files, generatedPlaylist());
const host = await startWebHost();
const browser = await launchChromium();
try {
  const page = await browser.context.newPage();
  const js = readFileSync('/tmp/prof/dist/assets/index.js');
  if (process.env.UNMIN) await page.route('**/assets/index.js', (route) => route.fulfill({ body: js, contentType: 'text/javascript' }));
  await page.addInitScript(() => { window.brivoTestHooks = true; });
  await page.goto(host.url);
  await page.locator('.play-root-picker__card').waitFor();
  await host.pick({ path: root });
  await page.getByRole('button', { name: 'Choose play-root folder…' }).click();
  await page.locator('.editor-shell').waitFor();
  await page.locator('.canvas-panel__status-ok').waitFor();
  await page.waitForTimeout(1000);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
  await cdp.send('Profiler.start');
  await page.evaluate(() => window.brivoEditor.apply('select', 'clip1.mp4'));
  const settle = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const times = [];
  if (process.env.MODE === 'type') {
    const elapsed = page.getByRole('spinbutton', { name: 'elapsed_ms' }).first();
    await elapsed.click();
    for (const group of ['2500', '1750', '3125', '4000', '6250', '1500', '2750', '9000']) {
      await elapsed.press('Control+a');
      for (const key of group) { await page.keyboard.press(key); await settle(); }
    }
  } else {
    const jumpTo = page.getByRole('combobox', { name: 'jump_to' }).first();
    for (let i = 0; i < 30; i++) { await jumpTo.selectOption(`clip${(i * 13 + 2) % ITEMS}.mp4`); await settle(); }
  }
  const ms = 0;
  const { profile } = await cdp.send('Profiler.stop');
  
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map();
  const dt = profile.timeDeltas; let total = 0;
  profile.samples.forEach((id, i) => { const n = byId.get(id); const f = n.callFrame; const key = `${f.functionName || '(anon)'} ${f.url.split('/').pop()}:${f.lineNumber}`; self.set(key, (self.get(key) ?? 0) + dt[i] / 1000); total += dt[i] / 1000; });
  console.log('total ms', total.toFixed(0));
  [...self].sort((a, b) => b[1] - a[1]).slice(0, 40).forEach(([k, v]) => console.log(v.toFixed(1).padStart(8), k));
  // inclusive time
  const parent = new Map(); profile.nodes.forEach((n) => (n.children ?? []).forEach((c) => parent.set(c, n.id)));
  const incl = new Map();
  profile.samples.forEach((id, i) => { const seen = new Set(); for (let cur = id; cur !== undefined; cur = parent.get(cur)) { const f = byId.get(cur).callFrame; const key = `${f.functionName || '(anon)'} ${f.url.split('/').pop()}:${f.lineNumber}`; if (seen.has(key)) continue; seen.add(key); incl.set(key, (incl.get(key) ?? 0) + dt[i] / 1000); } });
  console.log('--- inclusive');
  [...incl].sort((a, b) => b[1] - a[1]).slice(0, 70).forEach(([k, v]) => console.log(v.toFixed(1).padStart(8), k));
} finally {
  await browser.close(); await host.stop(); rmSync(root, { recursive: true, force: true });
}
