// Starts the browser host on a fresh settings folder and drives the page in Chromium.
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
export const buildDir = process.env.BRIVO_BUILD_DIR ?? resolve(here, '../../../build');

export function tempFolder(prefix) {
  return mkdtempSync(join(tmpdir(), `brivo-${prefix}-`));
}

// A play-root with the given files (paths relative to it) and, if given, a playlist text.
export function makePlayRoot(files, playlistText) {
  const root = tempFolder('play-root');
  for (const file of files) {
    mkdirSync(dirname(join(root, file)), { recursive: true });
    writeFileSync(join(root, file), 'x');
  }
  if (playlistText !== undefined) writeFileSync(join(root, 'playlist.brv'), playlistText);
  return root;
}

export const validPlayRoot = (playlistText) => makePlayRoot(['videos/intro.mp4', 'images/logo.png'], playlistText);

// The settings folder is removed at stop only when this call made it.
export async function startServe({ configHome } = {}) {
  const ownConfig = configHome === undefined;
  configHome ??= tempFolder('config');
  const child = spawn(join(buildDir, 'brivo-rezevi-web'), ['serve'], {
    env: { ...process.env, XDG_CONFIG_HOME: configHome },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const url = await new Promise((resolveUrl, reject) => {
    const lines = createInterface({ input: child.stdout });
    lines.once('line', resolveUrl);
    child.once('exit', (code) => reject(new Error(`serve exited with ${code}`)));
  });
  const token = new URL(url).searchParams.get('token');
  return {
    url,
    configHome,
    // Queues the next picker answer: a path, or null to cancel.
    async pick(path) {
      const body = path === null ? { cancel: true } : { path };
      const response = await fetch(new URL('/__test/pick', url), {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Brivo-Token': token },
        body: JSON.stringify(body),
      });
      if (!response.ok) throw new Error(`pick answered ${response.status}`);
    },
    async stop() {
      child.kill();
      if (ownConfig) rmSync(configHome, { recursive: true, force: true });
    },
  };
}

export async function launchBrowser() {
  const userDataDir = tempFolder('chromium');
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    viewport: { width: 1100, height: 720 },
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
  });
  return {
    context,
    async newPage() {
      return context.newPage();
    },
    async close() {
      await context.close();
      rmSync(userDataDir, { recursive: true, force: true });
    },
  };
}
