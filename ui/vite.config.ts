import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { readFileSync } from 'node:fs';

// The version and the product name are written once, in the top-level CMakeLists.txt
// (project(VERSION) and BRIVO_PRODUCT_NAME), which the back end and the packages read as well.
const cmakeLists = readFileSync(new URL('../CMakeLists.txt', import.meta.url), 'utf8');
const version = /project\(\s*\S+\s+VERSION\s+([0-9.]+)/.exec(cmakeLists)?.[1];
if (!version) throw new Error('CMakeLists.txt names no project VERSION');
const productName = /set\(\s*BRIVO_PRODUCT_NAME\s+"([^"]+)"\s*\)/.exec(cmakeLists)?.[1];
if (!productName) throw new Error('CMakeLists.txt sets no BRIVO_PRODUCT_NAME');

// The hosts embed every output file by name, so the build must give exactly the entry
// document, one script, one style sheet and the pictures from public/.
export default defineConfig({
  plugins: [react()],
  define: { __APP_NAME__: JSON.stringify(productName), __APP_VERSION__: JSON.stringify(version) },
  base: './',
  build: {
    outDir: process.env.BRIVO_UI_OUT_DIR ?? 'dist',
    emptyOutDir: true,
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    modulePreload: false,
    rolldownOptions: {
      output: {
        codeSplitting: false,
        entryFileNames: 'assets/index.js',
        assetFileNames: 'assets/[name][extname]',
      },
    },
  },
  test: {
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx'],
  },
});
