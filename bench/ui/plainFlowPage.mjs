// Builds the plain React Flow page with the UI's own Vite and React Flow, so that the
// peer runs the same library versions as the editor.
import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const uiDir = resolve(here, '../../ui');
const uiModules = join(uiDir, 'node_modules');

/** Builds the page into `outDir`; answers that folder. */
export async function buildPlainFlowPage(outDir) {
  const fromUi = createRequire(join(uiDir, 'package.json'));
  const { build } = await import(pathToFileURL(fromUi.resolve('vite')).href);
  const { default: react } = await import(pathToFileURL(fromUi.resolve('@vitejs/plugin-react')).href);
  await build({
    configFile: false,
    logLevel: 'warn',
    root: join(here, 'plain-flow'),
    base: './',
    plugins: [react()],
    // The page's source lives outside ui/, where its packages are installed.
    resolve: { alias: [{ find: /^(react|react-dom|@xyflow\/react)(\/.*)?$/, replacement: `${uiModules}/$1$2` }] },
    build: { outDir, emptyOutDir: true, modulePreload: false },
  });
  return outDir;
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };

/** Serves the built page to `context` under `origin`, without a server. */
export async function routePlainFlowPage(context, origin, dir) {
  await context.route(`${origin}/**`, (route) => {
    const path = join(dir, new URL(route.request().url()).pathname);
    const file = path.endsWith('/') ? join(path, 'index.html') : path;
    if (!existsSync(file)) return route.fulfill({ status: 404 });
    return route.fulfill({ status: 200, contentType: types[extname(file)] ?? 'application/octet-stream', body: readFileSync(file) });
  });
}
