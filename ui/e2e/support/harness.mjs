// Starts the browser host and a headless Chromium for one test file, each with fresh
// folders of its own, and stops both afterwards.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
export const webHostBinary = process.env.BRIVO_WEB ?? resolve(here, '../../../build/brivo-rezevi-web');
// The Windows build (BRIVO_WEB naming its .exe) runs under Wine, in the WINEPREFIX the
// caller chose; Wine shows this machine's / as drive Z:.
export const onWine = webHostBinary.endsWith('.exe');
export const hostPath = (path) => (onWine ? `Z:${path.replaceAll('/', '\\')}` : path);
// The editor's shell while it shows the play-root at `root` (a path of this machine).
export const editorShellFor = (page, root) =>
  page.locator(`.editor-shell[data-play-root="${hostPath(root).replaceAll('\\', '\\\\')}"]`);

// The version the build gives the UI and the hosts: project(VERSION) of the top-level
// CMakeLists.txt, read as vite.config.ts reads it.
export const appVersion = /project\(\s*\S+\s+VERSION\s+([0-9.]+)/.exec(readFileSync(resolve(here, '../../../CMakeLists.txt'), 'utf8'))[1];

// Without the background-networking flags Chromium keeps trying to reach the network.
const chromiumFlags = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

export function temporaryFolder(prefix) {
  return mkdtempSync(join(tmpdir(), prefix));
}

// A play-root holding the given files (paths relative to it) and, if given, a playlist.
export function makePlayRoot(files, playlistText) {
  const root = temporaryFolder('brivo-e2e-play-root-');
  for (const file of files) {
    mkdirSync(dirname(join(root, file)), { recursive: true });
    writeFileSync(join(root, file), 'x');
  }
  if (playlistText !== undefined) writeFileSync(join(root, 'playlist.brv'), playlistText);
  return root;
}

// Hosts not stopped yet. A test that fails stops none of its own: the file's last step
// stops them, or their open output would keep the file's process, and the run, waiting.
const runningHosts = new Set();

// A settings folder passed in outlives the host, so that a second run can read what the
// first one remembered; one made here goes with the host.
// `binary` runs another build of the browser host (a benchmark compares two).
export async function startWebHost({ configHome, binary = webHostBinary } = {}) {
  const ownConfig = configHome === undefined;
  configHome ??= temporaryFolder('brivo-e2e-config-');
  // Under Wine the settings live in the prefix's profile, shared by every host, unless
  // given the folder that XDG_CONFIG_HOME makes on Linux.
  const [command, ...args] = onWine
    ? ['wine', binary, 'serve', '--settings-dir', hostPath(join(configHome, 'com.brivorezevi.BrivoRezevi'))]
    : [binary, 'serve'];
  const child = spawn(command, args, {
    env: { ...process.env, XDG_CONFIG_HOME: configHome },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const firstLine = await new Promise((resolveLine, reject) => {
    const lines = createInterface({ input: child.stdout });
    lines.once('line', resolveLine);
    child.once('exit', (code) => reject(new Error(`brivo-rezevi-web serve exited with ${code}`)));
    child.once('error', reject);
  });
  const url = new URL(firstLine);
  const token = url.searchParams.get('token');
  const origin = url.origin;
  const host = {
    url: firstLine,
    origin,
    token,
    // Answers the next picker, or the one already waiting, with a path of this machine.
    async pick(answer) {
      const response = await fetch(`${origin}/__test/pick?token=${token}`, {
        method: 'POST',
        body: JSON.stringify(answer.path === undefined ? answer : { ...answer, path: hostPath(answer.path) }),
      });
      if (!response.ok) throw new Error(`/__test/pick answered ${response.status}`);
    },
    async stop() {
      runningHosts.delete(host);
      // A process under Wine ignores SIGTERM while its threads wait.
      child.kill(onWine ? 'SIGKILL' : 'SIGTERM');
      if (ownConfig) rmSync(configHome, { recursive: true, force: true });
    },
  };
  runningHosts.add(host);
  return host;
}

export async function launchChromium() {
  const userDataDir = temporaryFolder('brivo-e2e-chromium-');
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    viewport: { width: 1100, height: 720 },
    args: chromiumFlags,
  });
  return {
    context,
    async close() {
      await context.close();
      rmSync(userDataDir, { recursive: true, force: true });
    },
  };
}

// One Chromium for every test of the calling file: launched before the first test, closed
// after the last. Its `context` is there once the tests run.
export function chromiumForFile() {
  let launched;
  before(async () => {
    launched = await launchChromium();
  });
  after(async () => {
    for (const host of [...runningHosts]) await host.stop();
    await launched?.close();
  });
  return {
    get context() {
      return launched.context;
    },
  };
}

// Playlist items and file text as the tests write them.
export const videoItem = (id, extra = {}) => ({ type: 'video', id, file: `videos/${id}`, serial_triggers: [], time_triggers: [], ...extra });
export const imageItem = (id, extra = {}) => ({ type: 'image', id, file: `images/${id}`, serial_triggers: [], time_triggers: [], ...extra });
export const playlistText = (playStart, items) => JSON.stringify({ play_start: playStart, media_path: '.', playlist: items });

// A fresh host and page, on the start screen. `preparePage` runs before the UI loads
// (emulation, listeners, init scripts).
export async function openStartScreen(browser, { configHome, preparePage } = {}) {
  const server = await startWebHost(configHome ? { configHome } : {});
  const page = await browser.context.newPage();
  await preparePage?.(page);
  await page.goto(server.url);
  await page.locator('.play-root-picker__card').waitFor();
  const done = async () => {
    await page.close();
    await server.stop();
  };
  return { server, page, done };
}

// Chooses `root` on the start screen the way an author does; resolves once the editor's
// shell is there.
export async function choosePlayRoot({ server, page }, root) {
  await server.pick({ path: root });
  await page.getByRole('button', { name: 'Choose play-root folder…' }).click();
  await page.locator('.editor-shell').waitFor();
}

// Counts the page's calls to its host that have not been answered yet, for
// hostCallsSettled: the host object is wrapped as the page hands it out, before the UI
// takes it. A message box drawn by the page waits for the author, so it is not counted.
function countHostCalls() {
  let host;
  let unanswered = 0;
  window.brivoUnansweredHostCalls = () => unanswered;
  Object.defineProperty(window, 'brivoHost', {
    configurable: true,
    get: () => host,
    set: (value) => {
      for (const name of ['invoke', 'setTitle', 'close', 'destroy', 'version', 'takeStartPlayRoot']) {
        const call = value[name];
        value[name] = (...args) => {
          // The wait for a change on disk stays open for as long as nothing changes.
          if (name === 'invoke' && args[0] === 'wait_play_root_change') return call.apply(value, args);
          unanswered++;
          return call.apply(value, args).finally(() => unanswered--);
        };
      }
      host = value;
    },
  });
}

// The positive signal before a check that something did not happen: every call the page
// made to its host has been answered, what the page did with the answers has run, and it
// has drawn the result. An effect of what the test did that is still on its way would
// have started a host call already, or would be drawn by now.
export async function hostCallsSettled(page) {
  await page.evaluate(async () => {
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
    for (let quietFrames = 0; quietFrames < 2; ) {
      await frame();
      quietFrames = window.brivoUnansweredHostCalls() === 0 ? quietFrames + 1 : 0;
    }
  });
}

// Polls `read` until `accept` takes what it gives, and returns that; what was read last is
// in the error if it never does. For end states that a busy machine only reaches later.
export async function until(what, read, accept = Boolean, { timeout = 30_000 } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await read();
    if (accept(value)) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting until ${what}; last seen: ${JSON.stringify(value)}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// Opens `root` in a fresh host and page with the test handle on; `beforeChoosing` runs on
// the start screen.
export async function openPlayRootPage(browser, root, { configHome, preparePage, beforeChoosing } = {}) {
  const opened = await openStartScreen(browser, {
    configHome,
    preparePage: async (page) => {
      await preparePage?.(page);
      await page.addInitScript(() => {
        window.brivoTestHooks = true;
      });
      await page.addInitScript(countHostCalls);
    },
  });
  await beforeChoosing?.(opened.page);
  await choosePlayRoot(opened, root);
  return opened;
}

// The view once it has come to rest where `accept` wants it. The toolkit moves the view
// through a d3 transition, which d3 keeps on the zoomed element until it has ended; how long
// a move takes is the canvas's unit tests' business (fit.test.ts).
export const viewAtRest = (page, what, accept) =>
  until(
    what,
    () =>
      page.locator('.react-flow__renderer').evaluate((element) => {
        const m = new DOMMatrix(getComputedStyle(element.querySelector('.react-flow__viewport')).transform);
        return { x: m.e, y: m.f, zoom: m.a, moving: element.__transition !== undefined };
      }),
    (view) => !view.moving && accept(view),
  ).then(({ x, y, zoom }) => ({ x, y, zoom }));
